// HiScoreFile.cpp -- the table's file: a bounded, non-blocking read, and a locked
// read-merge-write that replaces the file by rename only after the new text is on the disk.
#include "rules/HiScoreFile.h"
#include "core/Text.h"

#include "rules/FolderFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

// Another game holds the lock only while it writes, a few milliseconds; a lock held longer
// than this belongs to a game that hangs, and the table is left alone.
const int kLockTries = 300;

}  // namespace

const char* HiScoreFailureText(int failure)
{
    switch (failure) {
    case HSW_LOCKED: return N_("another game keeps the table locked");
    case HSW_NO_LOCK: return N_("its lock cannot be taken");
    case HSW_NOT_A_FILE: return N_("something that is no regular file has its name");
    case HSW_NOT_KEPT_ASIDE: return N_("the file there is not a table and cannot be kept aside");
    case HSW_NOT_WRITTEN: return N_("writing the new table failed");
    default: return "";
    }
}

HiScoreFileState HiScoreReadFile(const char* path, HiScoreTable& table)
{
    table.count = 0;
    char text[kHiScoreTextMax];
    size_t len = 0;
    switch (ReadFolderFile(path, text, sizeof text, len)) {
    case FF_MISSING: return HSF_MISSING;
    case FF_FOREIGN: return HSF_FOREIGN;
    case FF_OTHER: return HSF_OTHER;
    case FF_READ: break;
    }
    return HiScoreParse(text, len, table) == HS_TABLE ? HSF_TABLE : HSF_FOREIGN;
}

bool HiScoreAddToFile(const char* path, const HiScoreEntry* games, int n, HiScoreTable& table, int& lastRank,
                      HiScoreWriteError* why, bool waitForLock)
{
    table.count = 0;
    lastRank = 0;
    const int lock = LockFolderFile(path, waitForLock ? kLockTries : 0);
    const bool busy = lock < 0 && errno == EWOULDBLOCK;
    int failure = HSW_NONE;
    int error = 0;
    if (lock < 0) {
        failure = errno == EWOULDBLOCK ? HSW_LOCKED : HSW_NO_LOCK;
        error = errno;
    }

    // Under the lock the file cannot change until the new table replaces it.
    const HiScoreFileState state = HiScoreReadFile(path, table);
    // The last game is entered last: no other can move it down.
    for (int i = 0; i < n; i++) lastRank = HiScoreInsert(table, games[i]);

    if (!failure && state == HSF_OTHER) {
        failure = HSW_NOT_A_FILE;
        error = 0;
    }
    if (!failure && state == HSF_FOREIGN && !KeepFolderFileAside(path, N_("a high-score table"))) {
        failure = HSW_NOT_KEPT_ASIDE;
        error = errno;
    }
    char text[kHiScoreTextMax];
    const size_t len = failure ? 0 : HiScoreFormat(table, text, sizeof text);
    if (!failure && !ReplaceFolderFile(path, text, len)) {
        failure = HSW_NOT_WRITTEN;
        error = errno;
    }
    if (lock >= 0) close(lock);  // closing the last descriptor releases the lock
    if (why) *why = HiScoreWriteError{failure, error};
    if (busy && !waitForLock) {
        errno = EWOULDBLOCK;  // tried once, and the caller tries again later: nothing to say
        return false;
    }
    if (failure) {
        // TRANSLATORS: the file's name, then why ("another game keeps the table locked"), and the system's
        // reason where there is one.
        SayLine("Quillmoor", _("the high scores could not be saved in %s: %s%s%s"), path, _(HiScoreFailureText(failure)),
                error ? ": " : "", error ? std::strerror(error) : "");
        errno = error ? error : EIO;
        return false;
    }
    return true;
}
