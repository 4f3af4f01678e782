// HiScoreFile.h -- the high-score table's file: read without trusting it, written whole or
// not at all, shared by games that run at once in the same folder.
//
// Beside the table at `path` live `path`.lock (the lock every writer takes), `path`.tmp (the
// new table while it is written) and, when the file at `path` was not a table of ours, the
// names it was kept under: `path`.bad, `path`.bad2, `path`.bad3 and so on.
#pragma once
#include "rules/HiScore.h"

enum HiScoreFileState : int {
    HSF_MISSING,  // no file, or an empty one
    HSF_TABLE,    // a table of ours
    HSF_FOREIGN,  // a file that is not a table of ours (unreadable, cut, too long, garbage)
    HSF_OTHER     // something that is no regular file (a folder, a pipe)
};

// Reads the table at path into table; every state but HSF_TABLE leaves it empty. Never blocks
// on a pipe and never reads more than a table's longest text.
HiScoreFileState HiScoreReadFile(const char* path, HiScoreTable& table);

// Why a table could not be written.
enum HiScoreWriteFailure : int {
    HSW_NONE = 0,
    HSW_LOCKED,         // another game keeps the lock longer than a write takes
    HSW_NO_LOCK,        // the lock cannot be taken (a folder that cannot be written)
    HSW_NOT_A_FILE,     // something that is no regular file stands at the table's name
    HSW_NOT_KEPT_ASIDE, // a file of another kind stands there and cannot be moved aside
    HSW_NOT_WRITTEN     // the new table could not be written, flushed or renamed into place
};
// A failed write: what failed, and the errno it came with (0: none).
struct HiScoreWriteError {
    int failure;
    int error;
};
// What failed, in a few words ("writing the new table failed"); "" for HSW_NONE.
const char* HiScoreFailureText(int failure);

// Enters games[0..n-1], in that order, into the table at path: takes the lock, reads the file,
// enters the games, writes the new table to the temporary file, flushes it to the disk and
// renames it over the old one, so that the file always holds either the old table or the new.
// A file that is not ours is first kept aside under a new name (one line on standard error says
// so). table receives the table with the games entered and lastRank the rank of the last game
// in it (0 when it did not enter), whether or not the write succeeded. False when nothing was
// written (one line on standard error says why, and *why, when given, receives it); the old file
// is then as it was. Without waitForLock the lock is tried once: held by another game, nothing
// is written and nothing said, with errno EWOULDBLOCK and *why HSW_LOCKED (the caller keeps the
// games for a later try); with it, a game that holds the lock is waited for a few seconds at most.
bool HiScoreAddToFile(const char* path, const HiScoreEntry* games, int n, HiScoreTable& table, int& lastRank,
                      HiScoreWriteError* why = nullptr, bool waitForLock = true);
