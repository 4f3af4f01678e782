// RegularFile.cpp -- opening the outside files the game reads (pictures, sounds, the tune, the
// icon, "video.qm"): regular files of a bounded size only, opened without ever blocking.
#include "platform/Platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* PlatformOpenRegularFile(const char* name, uint64_t maxBytes, uint64_t* size)
{
    if (!name) return nullptr;
    // O_NONBLOCK: a FIFO without a writer would otherwise hold the open for good, and some
    // devices wait for their hardware. O_NOCTTY: a terminal never becomes the game's.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // What was opened decides, not the name: a name can change between a look and the open.
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
        close(fd);
        return nullptr;
    }
    // A regular file's reads never wait; the flag goes so the descriptor is an ordinary one.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return nullptr;
    }
    if (size) *size = uint64_t(st.st_size);
    return f;
}
