// Choices.cpp -- the setup dialog's decisions: control contents, the settings record,
// the file write and the start of the game in the dialog's place.
#include "Choices.h"

#include "core/ByteOrder.h"
#include "core/WriteAll.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

const Resolution resolutions[RESOLUTION_COUNT] = {
    {"640x480       (good for slowest computers)", 640, 480},
    {"800x600       (good for mid-range computers)", 800, 600},
    {"1024x768     (for fast computers)", 1024, 768},
};

const char* const COLOR_GOOD = "Good (16-bit)";
const char* const COLOR_BEST = "Best (32-bit)";
const char* const COLOR_DESKTOP = "As desktop";

const char* const SETTINGS_FILE = "video.qm";
const char* const GAME_PROGRAM = "./Quillmoor";

void InitDialog(DialogControls& dialog)
{
    dialog = DialogControls();
    dialog.resolution = 0;
    dialog.fullScreen = true;
    dialog.bumpMapping = true;
    FullScreenClicked(dialog, true);
}

void SetListItems(DialogControls& dialog, int list_status)
{
    if (list_status != 0) {
        dialog.colorItems.push_back(COLOR_GOOD);
        dialog.colorItems.push_back(COLOR_BEST);
    } else {
        dialog.colorItems.push_back(COLOR_DESKTOP);
    }
}

void FullScreenClicked(DialogControls& dialog, bool checked)
{
    dialog.fullScreen = checked;
    dialog.colorItems.clear();
    dialog.colorSelection = -1;
    SetListItems(dialog, checked ? 1 : 0);
    if (checked) {
        dialog.colorSelection = 1;  // "Best (32-bit)"
        dialog.colorEnabled = true;
    } else {
        dialog.colorEnabled = false;
    }
}

bool SelectResolution(DialogControls& dialog, int index)
{
    if (index < 0 || index >= RESOLUTION_COUNT) return false;
    dialog.resolution = index;
    return true;
}

bool SelectColor(DialogControls& dialog, int index)
{
    if (!dialog.colorEnabled || index < 0 || index >= (int)dialog.colorItems.size()) return false;
    dialog.colorSelection = index;
    return true;
}

SettingsRecord BuildRecord(const DialogControls& dialog)
{
    // The resolution index always holds a valid entry; should it not, the first entry
    // is written rather than a size read from outside the table.
    int r = dialog.resolution;
    if (r < 0 || r >= RESOLUTION_COUNT) r = 0;
    SettingsRecord record;
    record.width = resolutions[r].width;
    record.height = resolutions[r].height;
    record.fullScreen = dialog.fullScreen ? 1 : 0;
    record.bumpMapping = dialog.bumpMapping ? 1 : 0;
    record.colorBits = dialog.colorSelection == 0 ? 16 : 32;
    return record;
}

void EncodeSettings(const SettingsRecord& record, unsigned char out[SETTINGS_FILE_SIZE])
{
    WriteLE32(out + 0, (uint32_t)record.width);
    WriteLE32(out + 4, (uint32_t)record.height);
    out[8] = record.fullScreen;
    out[9] = record.bumpMapping;
    out[10] = 0;
    out[11] = 0;
    WriteLE32(out + 12, (uint32_t)record.colorBits);
}

static std::string WriteError(const char* path, int err)
{
    return std::string("\"") + path + "\" cannot be written in this folder: " + std::strerror(err) + ".";
}

bool WriteSettingsFile(const char* path, const unsigned char bytes[SETTINGS_FILE_SIZE], std::string* error)
{
    // A new file of a name of its own beside the old one, renamed over it once complete: the
    // game never finds half a record, and whatever stands at `path` (a file, a link, a FIFO) is
    // replaced, never followed or opened.
    std::string name = path;
    size_t slash = name.rfind('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    std::string temp = name.substr(0, base) + "." + name.substr(base) + ".XXXXXX";
    // O_EXCL (by mkostemp) makes a new regular file or fails; O_NONBLOCK lets nothing wait.
    int fd = mkostemp(&temp[0], O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        *error = WriteError(path, errno);
        return false;
    }
    // mkostemp makes the file for its owner alone; the record gets the mode a new file would.
    mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fchmod(fd, 0666 & ~mask) == 0 &&
              WriteAll(fd, bytes, SETTINGS_FILE_SIZE) && fsync(fd) == 0;
    int err = ok || errno ? errno : EIO;
    // A failed close can be the first report of a failed write (a full or remote disk).
    if (close(fd) != 0 && errno != EINTR && ok) {
        ok = false;
        err = errno;
    }
    if (ok && rename(temp.c_str(), path) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        *error = WriteError(path, err);
        return false;
    }
    return true;
}

bool ReadSmallFile(const char* path, size_t limit, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 && (uint64_t)st.st_size <= limit;
    if (ok) {
        bytes->resize((size_t)st.st_size);
        size_t got = 0;
        while (got < bytes->size()) {
            ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += (size_t)n;
        }
        ok = got == bytes->size();
    }
    close(fd);
    if (!ok) bytes->clear();
    return ok;
}

bool BecomeProgram(const char* path, std::string* error)
{
    // The game starts with the default signal handling and no blocked signals, whatever the
    // toolkit set up in this process, and with none of the toolkit's descriptors.
    sigset_t none;
    sigemptyset(&none);
    sigset_t saved;
    sigprocmask(SIG_SETMASK, &none, &saved);
    struct sigaction pipeWas = {}, childWas = {}, byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &byDefault, &pipeWas);
    sigaction(SIGCHLD, &byDefault, &childWas);
    close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);

    char* argv[] = {const_cast<char*>(path), nullptr};
    execve(path, argv, environ);
    const int err = errno;
    // Still this program: everything as it was, the descriptors closed at exec only.
    sigaction(SIGPIPE, &pipeWas, nullptr);
    sigaction(SIGCHLD, &childWas, nullptr);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    *error = std::string("The game \"") + path + "\" cannot be started: " + std::strerror(err) + ".";
    return false;
}
