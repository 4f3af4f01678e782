// GameEnd.cpp -- recording a game once, the games kept until their file can be written, and this
// run's newest entry in the table shown.
#include "rules/GameEnd.h"

#include "core/Files.h"
#include "rules/Game.h"
#include "rules/HiScoreFile.h"
#include "rules/PlayerName.h"

#include <cerrno>
#include <cstring>
#include <ctime>

int gameEnd = GE_RUNNING;
const char* hiScorePath = kHiScoreFile;

namespace {

// Games of this run that entered the table but could not be written yet (the file locked by
// another game, a full disk, a read-only folder). Every later write takes them along, the main
// loop tries them again now and then and at the end; the shown table includes them.
HiScoreEntry pending[kHiScoreEntries];
int nPending = 0;
bool lastWriteLocked = false;  // the last write found the file locked by another game: worth a try soon
HiScoreWriteError lastFailure = {HSW_NONE, 0};  // of the last write, while games wait

// After a write of the games this run kept: what the table says while some still wait. A file
// another game holds for a moment is no failure to show: the next try writes them.
void NoteWrite(bool written, const HiScoreWriteError& why)
{
    lastWriteLocked = !written && why.failure == HSW_LOCKED;
    if (nPending == 0)
        lastFailure = HiScoreWriteError{HSW_NONE, 0};
    else if (!lastWriteLocked)
        lastFailure = why;
}

// This run's newest entry, and how many equal entries stood before it when it entered: later
// equal games go behind it and earlier ones stay in front, so it is found again by that count.
HiScoreEntry newest;
bool hasNewest = false;
int newestEqualBefore = 0;

bool Same(const HiScoreEntry& a, const HiScoreEntry& b)
{
    return a.points == b.points && a.date == b.date && a.turns == b.turns && std::strcmp(a.name, b.name) == 0;
}

void KeepPending(const HiScoreEntry& e)
{
    if (nPending == kHiScoreEntries) {
        // The weakest game, the newest among equals, cannot be in the best ten any more.
        int worst = 0;
        for (int i = 1; i < nPending; i++)
            if (pending[i].points <= pending[worst].points) worst = i;
        if (pending[worst].points >= e.points) return;
        for (int i = worst; i < nPending - 1; i++) pending[i] = pending[i + 1];
        nPending--;
    }
    pending[nPending++] = e;
}

}  // namespace

int Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

int RecordRunningGame(int how)
{
    if (gameEnd != GE_RUNNING) return 0;
    gameEnd = how;
    HiScoreEntry played = {game.score, Today(), game.turns};
    const char* name = PlayerName();
    HiScoreCleanName(name, std::strlen(name), played.name);
    if (!HiScoreValid(played)) return 0;

    HiScoreEntry games[kHiScoreEntries + 1];
    for (int i = 0; i < nPending; i++) games[i] = pending[i];
    games[nPending] = played;
    HiScoreTable merged;
    int rank = 0;
    HiScoreWriteError why = {HSW_NONE, 0};
    const bool written = HiScoreAddToFile(hiScorePath, games, nPending + 1, merged, rank, &why, false);
    if (written)
        nPending = 0;
    else if (rank > 0)
        KeepPending(played);
    NoteWrite(written, why);
    if (rank > 0) {
        newest = played;
        hasNewest = true;
        newestEqualBefore = 0;
        for (int i = 0; i < rank - 1; i++) newestEqualBefore += Same(merged.entries[i], played);
    }
    return rank;
}

bool SavePendingGames(bool waitForLock)
{
    if (nPending == 0) return true;
    // What a try cannot mend (a read-only folder, a full disk) was said once; the end tries again.
    if (!waitForLock && !lastWriteLocked) return false;
    HiScoreTable merged;
    int rank = 0;
    HiScoreWriteError why = {HSW_NONE, 0};
    const bool written = HiScoreAddToFile(hiScorePath, pending, nPending, merged, rank, &why, waitForLock);
    if (written) nPending = 0;
    NoteWrite(written, why);
    return written;
}

HiScoreWriteError UnsavedGamesReason() { return lastFailure; }

void ReadShownTable(HiScoreTable& table, int& shown)
{
    HiScoreReadFile(hiScorePath, table);
    for (int i = 0; i < nPending; i++) HiScoreInsert(table, pending[i]);
    shown = -1;
    int equal = 0;
    for (int i = 0; hasNewest && i < table.count && shown < 0; i++)
        if (Same(table.entries[i], newest) && equal++ == newestEqualBefore) shown = i;
}
