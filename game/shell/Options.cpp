// Options.cpp -- reading and writing the player's options file "options.qm".
#include "shell/Options.h"
#include "core/Text.h"

#include "core/WriteAll.h"
#include "platform/Platform.h"
#include "render/Draw.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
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

}  // namespace

PlayerOptions ReadOptions(const char* path)
{
    PlayerOptions options = {false, false};
    // The platform opens it as every outside file: a regular file of a bounded size, never
    // waited for.
    std::FILE* f = PlatformOpenRegularFile(path, kMaxOptionsSize, nullptr);
    if (!f) return options;
    char buf[kMaxOptionsSize + 1];
    const size_t got = std::fread(buf, 1, sizeof buf, f);
    const bool ok = !std::ferror(f) && got <= kMaxOptionsSize;  // a file that grew meanwhile is refused too
    std::fclose(f);
    if (!ok) return options;
    const std::string text(buf, got);

    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string key, value;
        Words(text.substr(start, end - start), &key, &value);
        if (key == "symbols") options.symbols = value == "on";
        if (key == "help-hint") options.helpHintShown = value == "shown";
        start = end + 1;
    }
    return options;
}

bool ReadSymbolMode(const char* path) { return ReadOptions(path).symbols; }

bool WriteOptions(const char* path, const PlayerOptions& options)
{
    std::string text = options.symbols ? "symbols on\n" : "symbols off\n";
    if (options.helpHintShown) text += "help-hint shown\n";
    return ReplaceFile(path, text.data(), text.size());
}

bool WriteSymbolMode(const char* path, bool on)
{
    PlayerOptions options = ReadOptions(path);
    options.symbols = on;
    return WriteOptions(path, options);
}

bool WriteHelpHintShown(const char* path)
{
    PlayerOptions options = ReadOptions(path);
    options.helpHintShown = true;
    return WriteOptions(path, options);
}

void ToggleSymbolMode()
{
    symbolMode = !symbolMode;
    if (!WriteSymbolMode(OPTIONS_FILE, symbolMode))
        SayLine("Quillmoor", _("cannot keep the symbol mode in \"%s\": %s"), OPTIONS_FILE, std::strerror(errno));
}
