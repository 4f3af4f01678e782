// RestoreDesktop.cpp -- the restorer program, desktoprestore: puts the display mode and the gamma
// ramps back from the state file ("desktop.qm") that a game left in the working directory when
// it died without restoring them, and removes the file once the display reads back as it says;
// or, with --stdin, from the state a crashing game hands over on standard input, leaving the
// file alone. A state it does not or cannot put back ends it with 1, the file kept. The game
// runs it when it crashes, the launcher after the game ended. Silent, with exit code 0, when
// there is nothing to do.
#include "platform/DesktopState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Standard input whole, up to one byte more than any state (which then does not decode).
bool ReadInput(std::vector<unsigned char>* image)
{
    unsigned char block[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        image->insert(image->end(), block, block + n);
        if (image->size() > kDesktopMaxFile) return true;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool fromInput = argc == 2 && std::strcmp(argv[1], DESKTOP_RESTORER_STDIN) == 0;
    if (argc > 2 || (argc == 2 && !fromInput)) {
        std::fprintf(stderr, "usage: desktoprestore [%s] (in the game folder)\n", DESKTOP_RESTORER_STDIN);
        return 2;
    }
    std::string why;
    DesktopRecovery result;
    if (fromInput) {
        std::vector<unsigned char> image;
        if (!ReadInput(&image)) {
            std::fprintf(stderr, "desktoprestore: standard input cannot be read: %s\n", std::strerror(errno));
            return 1;
        }
        result = DesktopRecoverImage(image.data(), image.size(), &why);
    } else {
        result = DesktopRecover(DESKTOP_STATE_FILE, &why);
    }
    if (result == DESKTOP_NOTHING) return 0;
    std::fprintf(stderr, "desktoprestore: %s\n", why.c_str());
    if (result != DESKTOP_RESTORED && !fromInput && result != DESKTOP_BAD_FILE && result != DESKTOP_STILL_RUNNING)
        std::fprintf(stderr, "desktoprestore: %s stays for a later try\n", DESKTOP_STATE_FILE);
    return result == DESKTOP_RESTORED ? 0 : 1;
}
