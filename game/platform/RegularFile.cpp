// RegularFile.cpp -- opening the outside files the game reads (pictures, sounds, the tune, the
// icon, "video.qm"): regular files of a bounded size only, opened without ever blocking.
#include "platform/Platform.h"
#include "core/Text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why an open failed, in the player's words (a static text: the pictures' thread asks too).
const char* OpenRefusal(int err)
{
    switch (err) {
    case ENOENT: return N_("missing");
    case EACCES: return N_("not readable (permission denied)");
    case ELOOP: return N_("a loop of links");
    default: {
        const char* text = strerrordesc_np(err);
        return text ? text : N_("it cannot be opened");
    }
    }
}

const char* KindRefusal(mode_t mode)
{
    if (S_ISDIR(mode)) return N_("a folder, not a file");
    if (S_ISFIFO(mode)) return N_("a FIFO, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return N_("a device, not a file");
    if (S_ISSOCK(mode)) return N_("a socket, not a file");
    return N_("not a regular file");
}

}  // namespace

std::FILE* PlatformOpenRegularFile(const char* name, uint64_t maxBytes, uint64_t* size, const char** why)
{
    const char* unused;
    if (!why) why = &unused;
    *why = nullptr;
    if (!name) {
        *why = N_("no name");
        return nullptr;
    }
    // O_NONBLOCK: a FIFO without a writer would otherwise hold the open for good, and some
    // devices wait for their hardware. O_NOCTTY: a terminal never becomes the game's.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = OpenRefusal(errno);
        return nullptr;
    }
    // What was opened decides, not the name: a name can change between a look and the open.
    struct stat st;
    if (fstat(fd, &st) != 0)
        *why = OpenRefusal(errno);
    else if (!S_ISREG(st.st_mode))
        *why = KindRefusal(st.st_mode);
    else if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes)
        *why = N_("larger than the game reads of such a file");
    if (*why) {
        close(fd);
        return nullptr;
    }
    // A regular file's reads never wait; the flag goes so the descriptor is an ordinary one.
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        *why = OpenRefusal(errno);
        close(fd);
        return nullptr;
    }
    if (size) *size = uint64_t(st.st_size);
    return f;
}

void PlatformSayRefused(const char* file, const char* why)
{
    // One call, one line: the lines of the threads that read files never run into each other.
    // TRANSLATORS: a file's name, then why the game does not use it ("missing", "a folder, not a file").
    SayLine("Quillmoor", _("%s is not used: %s"), file ? file : "(no name)", why ? _(why) : _("it cannot be read"));
}
