// OutsideFiles.h -- the outside files no reader of the game may wait for or take whole, made
// in place of a file a test names: a FIFO nobody writes, a device (a link to /dev/zero, which
// never ends), and a regular file one byte over a reader's limit. A reader that blocks on the
// FIFO hangs its test until CTest's time limit ends it: that is the failure.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace outside {

enum Kind {
    FIFO,
    DEVICE,
    OVER_LIMIT
};
const Kind kAllKinds[] = {FIFO, DEVICE, OVER_LIMIT};

inline const char* Name(Kind kind)
{
    switch (kind) {
    case FIFO: return "a FIFO";
    case DEVICE: return "a link to /dev/zero";
    default: return "one byte over the limit";
    }
}

// Writes `valid` and then zeros up to exactly `total` bytes (a sparse file: large ones cost no
// disk). false when it cannot.
inline bool WritePadded(const std::string& path, const std::vector<unsigned char>& valid, uint64_t total)
{
    unlink(path.c_str());
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = valid.empty() || write(fd, valid.data(), valid.size()) == (ssize_t)valid.size();
    ok = ok && ftruncate(fd, (off_t)total) == 0;
    return close(fd) == 0 && ok;
}

// Puts one of the kinds at path, replacing whatever stood there; OVER_LIMIT is `valid` padded to
// limit + 1 bytes, so that only its size is wrong.
inline bool Make(const std::string& path, Kind kind, const std::vector<unsigned char>& valid, uint64_t limit)
{
    unlink(path.c_str());
    switch (kind) {
    case FIFO: return mkfifo(path.c_str(), 0644) == 0;
    case DEVICE: return symlink("/dev/zero", path.c_str()) == 0;
    default: return WritePadded(path, valid, limit + 1);
    }
}

}  // namespace outside
