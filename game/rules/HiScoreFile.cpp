// HiScoreFile.cpp -- the table's file: a bounded, non-blocking read, and a locked
// read-merge-write that replaces the file by rename only after the new text is on the disk.
#include "rules/HiScoreFile.h"

#include "core/WriteAll.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Beside(const char* path, const char* suffix) { return std::string(path) + suffix; }

// The folder that holds path, for flushing the rename to the disk.
std::string FolderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (!slash) return ".";
    if (slash == path) return "/";
    return std::string(path, (size_t)(slash - path));
}

// Another game holds the lock only while it writes, a few milliseconds; a lock held longer
// than this belongs to a game that hangs, and the table is left alone.
const int kLockTries = 300;
const long kLockPauseNs = 10 * 1000 * 1000;

// The lock of the table at path, taken; -1 when it cannot be had (errno tells why).
int TakeLock(const char* path)
{
    const int fd = open(Beside(path, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return -1;
    for (int i = 0;; i++) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || i >= kLockTries) {
            const int e = errno;
            close(fd);
            errno = e;
            return -1;
        }
        const timespec pause = {0, kLockPauseNs};
        nanosleep(&pause, nullptr);
    }
}

// Keeps the file at path under the first free name of path.bad, path.bad2, ... and removes it
// from path. The name is taken by a hard link, which never replaces a file already there.
bool KeepAside(const char* path)
{
    for (int i = 1; i <= 1000; i++) {
        const std::string name = Beside(path, ".bad") + (i > 1 ? std::to_string(i) : std::string());
        bool kept = link(path, name.c_str()) == 0;
        if (!kept && errno == EEXIST) continue;
        if (!kept) {
            // A file system without hard links: under the lock no game of ours takes the name.
            struct stat st;
            if (lstat(name.c_str(), &st) == 0) continue;
            if (errno != ENOENT || rename(path, name.c_str()) != 0) return false;
        } else if (unlink(path) != 0 && errno != ENOENT) {
            return false;
        }
        std::fprintf(stderr, "Quillmoor: %s is not a high-score table of this game; it is kept as %s\n", path,
                     name.c_str());
        return true;
    }
    errno = EEXIST;
    return false;
}

// Writes text as the new table at path: the temporary file, flushed, then renamed over path.
bool Replace(const char* path, const char* text, size_t len)
{
    const std::string tmp = Beside(path, ".tmp");
    // Left by a game that died while it wrote; under the lock nobody else writes it.
    if (unlink(tmp.c_str()) != 0 && errno != ENOENT) return false;
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text, len) && fsync(fd) == 0;
    int e = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && rename(tmp.c_str(), path) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(tmp.c_str());
        errno = e;
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

}  // namespace

HiScoreFileState HiScoreReadFile(const char* path, HiScoreTable& table)
{
    table.count = 0;
    // Opened as the platform opens every outside file (PlatformOpenRegularFile: no blocking,
    // regular files only, bounded), but here by hand: the writer must tell a missing file from
    // one that is there and is no table, which it keeps aside before it writes.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return HSF_MISSING;
        struct stat st;
        if (lstat(path, &st) == 0 && S_ISREG(st.st_mode)) return HSF_FOREIGN;  // there, but not to be read
        return HSF_OTHER;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return HSF_OTHER;
    }
    // One byte more than the longest table tells a file that is too long.
    char text[kHiScoreTextMax + 1];
    size_t len = 0;
    bool failed = st.st_size > (off_t)kHiScoreTextMax;
    while (!failed && len < sizeof text) {
        const ssize_t n = read(fd, text + len, sizeof text - len);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        len += (size_t)n;
    }
    close(fd);
    if (failed || len > kHiScoreTextMax) return HSF_FOREIGN;
    if (len == 0) return HSF_MISSING;
    return HiScoreParse(text, len, table) == HS_TABLE ? HSF_TABLE : HSF_FOREIGN;
}

bool HiScoreAddToFile(const char* path, const HiScoreEntry* games, int n, HiScoreTable& table, int& lastRank)
{
    table.count = 0;
    lastRank = 0;
    const int lock = TakeLock(path);
    const char* failure = nullptr;
    int error = 0;
    if (lock < 0) {
        failure = errno == EWOULDBLOCK ? "another game keeps the table locked" : "its lock cannot be taken";
        error = errno;
    }

    // Under the lock the file cannot change until the new table replaces it.
    const HiScoreFileState state = HiScoreReadFile(path, table);
    // The last game is entered last: no other can move it down.
    for (int i = 0; i < n; i++) lastRank = HiScoreInsert(table, games[i]);

    if (!failure && state == HSF_OTHER) {
        failure = "something that is no regular file has its name";
        error = 0;
    }
    if (!failure && state == HSF_FOREIGN && !KeepAside(path)) {
        failure = "the file there is not a table and cannot be kept aside";
        error = errno;
    }
    char text[kHiScoreTextMax];
    const size_t len = failure ? 0 : HiScoreFormat(table, text, sizeof text);
    if (!failure && !Replace(path, text, len)) {
        failure = "writing the new table failed";
        error = errno;
    }
    if (lock >= 0) close(lock);  // closing the last descriptor releases the lock
    if (failure) {
        std::fprintf(stderr, "Quillmoor: the high scores could not be saved in %s: %s%s%s\n", path, failure,
                     error ? ": " : "", error ? std::strerror(error) : "");
        return false;
    }
    return true;
}
