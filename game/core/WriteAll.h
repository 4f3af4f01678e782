// WriteAll.h -- a whole buffer written to a file descriptor, through interrupted and partial
// writes. The game's options and high scores, the desktop's state file and the dialog's
// settings all go out this way before they are renamed into place.
#pragma once
#include <cerrno>
#include <cstddef>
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
