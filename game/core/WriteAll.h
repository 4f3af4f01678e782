// WriteAll.h -- a whole buffer written to a file descriptor, through interrupted and partial
// writes, and a file replaced whole by a new one. The game's options and high scores, the
// desktop's state file and the dialog's settings all go out this way before they are renamed
// into place.
#pragma once
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Writes size bytes of data to fd; false with errno telling why not (ENOSPC for a file that
// takes no more bytes without saying why).
inline bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        p += n;
        size -= (size_t)n;
    }
    return true;
}

// Replaces the file at path with exactly size bytes of data: written to a new file beside it,
// on disk, then renamed over it, so that a reader finds the old file or the new one, never half
// of one, and a link standing at path is replaced, not followed. false with errno telling why,
// path as it was and nothing left behind.
inline bool ReplaceFile(const char* path, const void* data, size_t size)
{
    std::string temp = std::string(path) + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, data, size) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path) == 0;
    if (!ok) {
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
    }
    return ok;
}
