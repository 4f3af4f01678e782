// Options.cpp -- reading and writing the player's options file "options.qm".
#include "shell/Options.h"

#include "render/Draw.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t kMaxOptionsSize = 4096;

// The two words of a line "key value"; the value is empty when there are more words.
void Words(const std::string& line, std::string* key, std::string* value)
{
    std::istringstream in(line);
    std::string extra;
    in >> *key >> *value;
    if (in >> extra) value->clear();
}

bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= (size_t)n;
    }
    return true;
}

}  // namespace

bool ReadSymbolMode(const char* path)
{
    // Not blocking: a pipe or a device put in the file's place must not stop the start.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    std::string text;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (size_t)st.st_size <= kMaxOptionsSize;
    if (ok) {
        char buf[kMaxOptionsSize + 1];
        size_t got = 0;
        while (got < sizeof buf) {
            ssize_t n = read(fd, buf + got, sizeof buf - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            got += (size_t)n;
        }
        ok = ok && got <= kMaxOptionsSize;  // a file that grew while it was read is refused too
        text.assign(buf, got);
    }
    close(fd);
    if (!ok) return false;

    bool on = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string key, value;
        Words(text.substr(start, end - start), &key, &value);
        if (key == "symbols") on = value == "on";
        start = end + 1;
    }
    return on;
}

bool WriteSymbolMode(const char* path, bool on)
{
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) return false;
    const char* text = on ? "symbols on\n" : "symbols off\n";
    bool ok = WriteAll(fd, text, std::strlen(text)) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), path) == 0;
    if (!ok) {
        const int error = errno;
        unlink(temp.c_str());
        errno = error;
    }
    return ok;
}

void ToggleSymbolMode()
{
    symbolMode = !symbolMode;
    if (!WriteSymbolMode(OPTIONS_FILE, symbolMode))
        std::fprintf(stderr, "Quillmoor: cannot keep the symbol mode in \"%s\": %s\n", OPTIONS_FILE,
                     std::strerror(errno));
}
