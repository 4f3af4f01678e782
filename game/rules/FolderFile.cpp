// FolderFile.cpp -- bounded non-blocking reads, the writers' lock, keeping a foreign file aside
// by a link that never replaces anything, and the replacement by a flushed temporary file.
#include "rules/FolderFile.h"
#include "core/Text.h"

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

const long kLockPauseNs = 10 * 1000 * 1000;

}  // namespace

FolderFileState ReadFolderFile(const char* path, char* text, size_t capacity, size_t& len)
{
    len = 0;
    // Opened as the platform opens every outside file (no blocking, regular files only,
    // bounded), but here by hand: a writer must tell a missing file from one that is there and
    // is not ours, which it keeps aside before it writes.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return FF_MISSING;
        struct stat st;
        if (lstat(path, &st) == 0 && S_ISREG(st.st_mode)) return FF_FOREIGN;  // there, but not to be read
        return FF_OTHER;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return FF_OTHER;
    }
    bool failed = st.st_size > (off_t)capacity;
    char extra;  // one byte more than the buffer holds tells a file that is too long
    while (!failed) {
        char* at = len < capacity ? text + len : &extra;
        const size_t room = len < capacity ? capacity - len : 1;
        const ssize_t n = read(fd, at, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        if (len >= capacity) failed = true;  // the byte past the buffer
        len += (size_t)n;
    }
    close(fd);
    if (failed) {
        len = 0;
        return FF_FOREIGN;
    }
    return len == 0 ? FF_MISSING : FF_READ;
}

int LockFolderFile(const char* path, int tries)
{
    const int fd = open(Beside(path, ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return -1;
    for (int i = 0;; i++) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK || i >= tries) {
            const int e = errno;
            close(fd);
            errno = e;
            return -1;
        }
        const timespec pause = {0, kLockPauseNs};
        nanosleep(&pause, nullptr);
    }
}

bool KeepFolderFileAside(const char* path, const char* what)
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
        // TRANSLATORS: a file's name, what it is not ("a high-score table", "a kept game"), the name it is
        // kept under.
        SayLine("Quillmoor", _("%s is not %s of this game; it is kept as %s"), path, _(what), name.c_str());
        return true;
    }
    errno = EEXIST;
    return false;
}

bool ReplaceFolderFile(const char* path, const char* text, size_t len)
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
