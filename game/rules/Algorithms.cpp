// Algorithms.cpp -- breadth-first path search, line detection and the line check that ends a move.
#include "rules/Algorithms.h"

#include "core/Globals.h"

// Floods outward from the start one distance level per scan of the board, then walks back from the
// target. The start's own content is never tested, but a target other than the start must be EMPTY
// to be reached. Equal start and target give len 1. path needs room for as many as 81 entries.
bool Bfs(int fromRow, int fromCol, int toRow, int toCol, COLORS (*board)[9], int* path, int& len)
{
    int dist[9][9];
    for (int i = 0; i < 81; i++) (&dist[0][0])[i] = -1;
    dist[fromRow][fromCol] = 0;

    static const int dr[4] = {1, -1, 0, 0};
    static const int dc[4] = {0, 0, 1, -1};
    for (int level = 0;; level++) {
        bool grew = false;
        for (int row = 0; row < 9; row++)
            for (int col = 0; col < 9; col++) {
                // Once the target has its distance every field is skipped, so the next level grows
                // nothing and the loop ends.
                if (dist[row][col] != level || dist[toRow][toCol] != -1) continue;
                for (int k = 0; k < 4; k++) {
                    int nr = row + dr[k], nc = col + dc[k];
                    if (nr < 0 || nr > 8 || nc < 0 || nc > 8) continue;
                    if (board[nr][nc] == EMPTY && dist[nr][nc] == -1) {
                        dist[nr][nc] = level + 1;
                        grew = true;
                    }
                }
            }
        if (!grew) break;
    }

    // An unreached target still holds -1, which makes len 0; a target beside the start gives 2.
    len = dist[toRow][toCol] + 1;
    if (len == 0) return false;

    int r0 = toRow, c0 = toCol;
    path[len - 1] = r0 * 9 + c0;
    for (int i = len - 2; i >= 0; i--) {
        // Every reached field has a neighbour one step nearer, so the last branch needs no test.
        // want stays at 0 or above and cannot match a blocked field's -1.
        int want = dist[r0][c0] - 1;
        if (r0 > 0 && dist[r0 - 1][c0] == want)
            r0--;
        else if (r0 < 8 && dist[r0 + 1][c0] == want)
            r0++;
        else if (c0 > 0 && dist[r0][c0 - 1] == want)
            c0--;
        else
            c0++;
        path[i] = r0 * 9 + c0;
    }
    return true;
}

bool CheckLine(int row, int col, COLORS (*board)[9], int (*marks)[9])
{
    // Each direction as the step of its forward form: vertical, horizontal, diagonal, anti-diagonal.
    static const int dr[4] = {1, 0, 1, -1};
    static const int dc[4] = {0, 1, 1, 1};
    const COLORS v = board[row][col];
    bool found = false;

    for (int d = 0; d < 4; d++) {
        auto fits = [&](int r0, int c0) {
            return r0 >= 0 && r0 <= 8 && c0 >= 0 && c0 <= 8 && (board[r0][c0] == v || board[r0][c0] == JOKER);
        };
        // low and high leave out the field itself: a run over columns 2 to 6 seen from column 3
        // gives 1 and 3, so 5 in all, marked 1 0 1 2 3.
        int low = 0;
        while (fits(row - (low + 1) * dr[d], col - (low + 1) * dc[d])) low++;
        int high = 0;
        while (fits(row + (high + 1) * dr[d], col + (high + 1) * dc[d])) high++;
        if (low + high + 1 < 5) continue;
        for (int k = -low; k <= high; k++) marks[row + k * dr[d]][col + k * dc[d]] = k < 0 ? -k : k;
        found = true;
    }
    return found;
}

bool CrazyCheck(bool final)
{
    bool found = CheckLine(t.toRow, t.toCol, game.board, t.marks);
    // A line found by an earlier call still counts, so a later call without one cannot bring new
    // balls.
    t.linesFound = t.linesFound || found;
    if (t.linesFound) {
        t.wave = -1;
        t.waveDone = true;
        t.state = GS_EXPLODING;
    } else if (final) {
        t.state = GS_ARRIVING;
        t.AddNew(3);
        for (int i = 0; i < t.newCount; i++) (&game.board[0][0])[t.newCells[i]] = game.incoming[i];
        ballSize = 0;
    }
    return t.linesFound;
}

bool CheckRestingBall(int row, int col, bool final)
{
    if (game.board[row][col] != JOKER) return CrazyCheck(final);
    // CrazyCheck looks at t.toRow and t.toCol, so row and col must name that same field. Only the
    // seventh colour may pass final on, or the first colour without a line would bring the new
    // balls too early. Marks add up over the colours, so one joker can complete lines of several.
    for (int k = 0; k < 7; k++) {
        game.board[row][col] = (COLORS)colArr[k];
        CrazyCheck(final && k == 6);
        game.board[row][col] = JOKER;
    }
    return t.linesFound;
}
