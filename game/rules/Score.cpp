// Score.cpp -- scoring: one award per explosion, for all the balls it removes.
#include "rules/Score.h"

#include "rules/Table.h"

int LinePoints(int n)
{
    if (n < 5) return 0;
    return 10 + 2 * (n - 5) * (n - 5);
}

void ScoreMarkedFields()
{
    int n = 0;
    for (int i = 0; i < 81; i++) n += (&t.marks[0][0])[i] >= 0;
    game.score += LinePoints(n);
}
