// Choices.cpp -- the setup dialog's decisions: control contents, the settings record,
// the file write and the start of the game in the dialog's place.
#include "Choices.h"

#include "core/ByteOrder.h"
#include "core/DisplayRecord.h"
#include "core/Text.h"
#include "core/WriteAll.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

// The dialog's texts in English, the message ids of the player's language; the lists and the
// window show them translated.
const Resolution resolutions[RESOLUTION_COUNT] = {
    // TRANSLATORS: the classic entries of the resolution list; the spaces line up the brackets.
    {N_("640x480       (good for slowest computers)"), 640, 480},
    {N_("800x600       (good for mid-range computers)"), 800, 600},
    {N_("1024x768     (for fast computers)"), 1024, 768},
};

const char* const COLOR_GOOD = N_("Good (16-bit)");
const char* const COLOR_BEST = N_("Best (32-bit)");
const char* const COLOR_DESKTOP = N_("As desktop");
const char* const FULL_SCREEN_TEXT = N_("Run in full screen (Recommended)");

const char* const SETTINGS_FILE = "video.qm";
const char* const GAME_PROGRAM = "./Quillmoor";

namespace {

// The usual window sizes beyond the classic three (4:3, 5:4, 16:10, 16:9, 21:9).
const std::pair<int, int> kWindowSizes[] = {
    {1152, 864},  {1280, 720},  {1280, 800},  {1280, 960},  {1280, 1024}, {1366, 768},
    {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
    {2560, 1080}, {2560, 1440}, {2560, 1600}, {3440, 1440}, {3840, 2160},
};

// The smallest display mode offered: the smallest classic entry.
const int kSmallestModeWidth = 640, kSmallestModeHeight = 480;

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

bool IsClassic(int width, int height)
{
    for (const Resolution& r : resolutions)
        if (r.width == width && r.height == height) return true;
    return false;
}

// Largest first: the wider first, then the taller.
bool Larger(const std::pair<int, int>& a, const std::pair<int, int>& b)
{
    return a.first != b.first ? a.first > b.first : a.second > b.second;
}

// The index of the entry of exactly this size, -1 when there is none.
int FindSize(const std::vector<ResolutionEntry>& items, int width, int height)
{
    for (size_t i = 0; i < items.size(); i++)
        if (items[i].width == width && items[i].height == height) return (int)i;
    return -1;
}

// The largest entry (by area) no larger than width x height; the smallest when none is.
int LargestWithin(const std::vector<ResolutionEntry>& items, int width, int height)
{
    int best = -1, smallest = 0;
    for (size_t i = 0; i < items.size(); i++) {
        const ResolutionEntry& e = items[i];
        const long long area = (long long)e.width * e.height;
        if (area < (long long)items[smallest].width * items[smallest].height) smallest = (int)i;
        if (e.width > width || e.height > height) continue;
        if (best < 0 || area > (long long)items[best].width * items[best].height) best = (int)i;
    }
    return best >= 0 ? best : smallest;
}

// The entry for a size in the list's present form: the same size where the form has it; in full
// screen the desktop's own resolution otherwise, in a window the largest within it.
int EntryFor(const DialogControls& dialog, int width, int height)
{
    const int same = FindSize(dialog.resolutionItems, width, height);
    if (same >= 0) return same;
    return dialog.fullScreen ? 0 : LargestWithin(dialog.resolutionItems, width, height);
}

// Whether the chosen resolution changes the display's mode: then the colour quality is chosen.
bool ModeOfItsOwn(const DialogControls& dialog)
{
    const int r = dialog.resolution;
    return dialog.fullScreen && r >= 0 && r < (int)dialog.resolutionItems.size() &&
           !dialog.resolutionItems[(size_t)r].Desktop();
}

// The colour list in the form the resolution asks for, "Best (32-bit)" selected in full screen.
void RefillColors(DialogControls& dialog)
{
    const bool own = ModeOfItsOwn(dialog);
    dialog.colorItems.clear();
    dialog.colorSelection = -1;
    SetListItems(dialog, own ? 1 : 0);
    dialog.colorSelection = own ? 1 : -1;  // "Best (32-bit)"
    dialog.colorEnabled = own;
}

}  // namespace

std::vector<ResolutionEntry> FullScreenResolutions(const DisplayFacts& display)
{
    std::vector<ResolutionEntry> items;
    if (display.desktopWidth > 0 && display.desktopHeight > 0)
        // TRANSLATORS: follows the desktop's resolution ("1920x1080") in the list; the two spaces set it apart.
        items.push_back({SizeText(display.desktopWidth, display.desktopHeight) +
                             _("  (the desktop's own, no mode change)"),
                         0, 0});
    else
        items.push_back({_("The desktop's own resolution  (no mode change)"), 0, 0});
    std::vector<std::pair<int, int>> others;
    for (const auto& m : display.modes) {
        if (m.first < kSmallestModeWidth || m.second < kSmallestModeHeight || IsClassic(m.first, m.second)) continue;
        if (m.first == display.desktopWidth && m.second == display.desktopHeight) continue;  // the first entry
        others.push_back(m);
    }
    std::sort(others.begin(), others.end(), Larger);
    others.erase(std::unique(others.begin(), others.end()), others.end());
    for (const auto& m : others) items.push_back({SizeText(m.first, m.second), m.first, m.second});
    for (const Resolution& r : resolutions)
        if (std::find(display.modes.begin(), display.modes.end(), std::make_pair(r.width, r.height)) !=
            display.modes.end())
            items.push_back({_(r.text), r.width, r.height});
    return items;
}

std::vector<ResolutionEntry> WindowResolutions(const DisplayFacts& display)
{
    const bool known = display.windowAreaWidth > 0 && display.windowAreaHeight > 0;
    auto fits = [&](int w, int h) { return !known || (w <= display.windowAreaWidth && h <= display.windowAreaHeight); };
    std::vector<std::pair<int, int>> larger;
    if (known)
        for (const auto& size : kWindowSizes)
            if (fits(size.first, size.second)) larger.push_back(size);
    std::sort(larger.begin(), larger.end(), Larger);
    std::vector<ResolutionEntry> items;
    for (const auto& size : larger) items.push_back({SizeText(size.first, size.second), size.first, size.second});
    for (const Resolution& r : resolutions)
        if (fits(r.width, r.height) || r.width == resolutions[0].width) items.push_back({_(r.text), r.width, r.height});
    return items;
}

void InitDialog(DialogControls& dialog, const DisplayFacts& display, const SettingsRecord* saved)
{
    dialog = DialogControls();
    dialog.display = display;
    dialog.fullScreen = saved ? saved->fullScreen != 0 : true;
    dialog.bumpMapping = saved ? saved->bumpMapping != 0 : true;
    dialog.resolutionItems = dialog.fullScreen ? FullScreenResolutions(display) : WindowResolutions(display);
    dialog.resolution = saved ? EntryFor(dialog, saved->width, saved->height) : 0;
    RefillColors(dialog);
    if (saved && dialog.colorEnabled && saved->colorBits <= 16) dialog.colorSelection = 0;  // "Good (16-bit)"
}

void SetListItems(DialogControls& dialog, int list_status)
{
    if (list_status != 0) {
        dialog.colorItems.push_back(_(COLOR_GOOD));
        dialog.colorItems.push_back(_(COLOR_BEST));
    } else {
        dialog.colorItems.push_back(_(COLOR_DESKTOP));
    }
}

void FullScreenClicked(DialogControls& dialog, bool checked)
{
    const int r = dialog.resolution;
    const bool had = r >= 0 && r < (int)dialog.resolutionItems.size();
    const ResolutionEntry was = had ? dialog.resolutionItems[(size_t)r] : ResolutionEntry{"", 0, 0};
    dialog.fullScreen = checked;
    dialog.resolutionItems = checked ? FullScreenResolutions(dialog.display) : WindowResolutions(dialog.display);
    // From the desktop's own resolution a window starts at the largest size that fits.
    dialog.resolution = was.Desktop() ? LargestWithin(dialog.resolutionItems, INT_MAX, INT_MAX)
                                      : EntryFor(dialog, was.width, was.height);
    RefillColors(dialog);
}

bool SelectResolution(DialogControls& dialog, int index)
{
    if (index < 0 || index >= (int)dialog.resolutionItems.size()) return false;
    const bool before = ModeOfItsOwn(dialog);
    dialog.resolution = index;
    if (ModeOfItsOwn(dialog) != before) RefillColors(dialog);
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
    // The resolution index always holds a valid entry; should it not, the first entry is
    // written rather than a size read from outside the list.
    int r = dialog.resolution;
    if (r < 0 || r >= (int)dialog.resolutionItems.size()) r = 0;
    SettingsRecord record;
    const bool any = !dialog.resolutionItems.empty();
    record.width = any ? dialog.resolutionItems[(size_t)r].width : resolutions[0].width;
    record.height = any ? dialog.resolutionItems[(size_t)r].height : resolutions[0].height;
    record.fullScreen = dialog.fullScreen ? 1 : 0;
    record.bumpMapping = dialog.bumpMapping ? 1 : 0;
    record.colorBits = dialog.colorSelection == 0 ? 16 : 32;
    return record;
}

bool DecodeUsableSettings(const std::vector<unsigned char>& bytes, SettingsRecord* record)
{
    if (bytes.size() != SETTINGS_FILE_SIZE) return false;
    const int32_t width = (int32_t)ReadLE32(&bytes[0]), height = (int32_t)ReadLE32(&bytes[4]);
    const int32_t bits = (int32_t)ReadLE32(&bytes[12]);
    const uint8_t full = bytes[8];
    if (!RecordSizeUsable(width, height, full) || !RecordSizeWithinSurface(width, height)) return false;
    if (full && !RecordColorBitsUsable(bits)) return false;
    record->width = width;
    record->height = height;
    record->fullScreen = full ? 1 : 0;
    record->bumpMapping = bytes[9] ? 1 : 0;
    record->colorBits = bits;
    return true;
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
    char text[1024];
    // TRANSLATORS: the settings file's name, then the system's reason.
    std::snprintf(text, sizeof text, _("\"%s\" cannot be written in this folder: %s."), path, std::strerror(err));
    return text;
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
    char text[1024];
    // TRANSLATORS: the game program's name, then the system's reason.
    std::snprintf(text, sizeof text, _("The game \"%s\" cannot be started: %s."), path, std::strerror(err));
    *error = text;
    return false;
}
