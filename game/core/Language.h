// Language.h -- the player's language: which of the game's catalogues the desktop's settings
// choose, where the catalogues lie, and gettext set up to hand out that catalogue's UTF-8 texts
// even where the system has no locale of that language. Header only: the game, the setup dialog
// and the tests share it; the launcher's shell script follows the same rule (dist/quillmoor.in).
#pragma once

#include "core/Text.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

// The catalogues' name: "<folder>/<language>/LC_MESSAGES/quillmoor.mo".
#define QUILL_TEXT_DOMAIN "quillmoor"

// The languages the game has catalogues for (po/LINGUAS says the same).
inline constexpr const char* kGameLanguages[] = {"de", "es", "fr", "it", "pl"};

// The game's language named by one locale setting or one entry of LANGUAGE, its letters up to the
// first other character ("de" of "de", "de_AT", "de_DE.UTF-8", "de_DE@euro"); "en" for English,
// which needs no catalogue, and for C and POSIX; "" where it names none of these (an unknown
// language, "").
inline std::string GameLanguageOf(const char* setting, size_t length)
{
    size_t n = 0;
    while (n < length && ((setting[n] >= 'a' && setting[n] <= 'z') || (setting[n] >= 'A' && setting[n] <= 'Z'))) n++;
    const std::string named(setting, n);
    if (named == "en" || named == "C" || named == "POSIX") return "en";
    for (const char* language : kGameLanguages)
        if (named == language) return language;
    return "";
}

// The language the desktop chooses: the first entry of LANGUAGE (a list, "fr:de") that is one of
// ours or English; otherwise the messages locale's, from the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty, as the C library takes it. "" is English: C, POSIX, nothing set, or
// a language the game has no catalogue for. A null value is an unset variable.
inline std::string ChooseGameLanguage(const char* language, const char* lcAll, const char* lcMessages, const char* lang)
{
    for (const char* p = language ? language : ""; *p;) {
        const size_t length = std::strcspn(p, ":");
        const std::string ours = GameLanguageOf(p, length);
        if (!ours.empty()) return ours == "en" ? "" : ours;
        p += length;
        if (*p == ':') p++;
    }
    for (const char* setting : {lcAll, lcMessages, lang})
        if (setting && *setting) {
            const std::string ours = GameLanguageOf(setting, std::strlen(setting));
            return ours == "en" ? "" : ours;
        }
    return "";
}

// The folder of the program's own file ("/usr/libexec/quillmoor"); "" where it cannot be read.
inline std::string ProgramFolder()
{
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = 0;
    char* slash = std::strrchr(self, '/');
    if (!slash) return "";
    *slash = 0;
    return self;
}

// Where the catalogues are looked for, the first folder that holds the language's: "locale" in the
// game folder, the working directory (the build's game folder, where the built game runs); the
// same beside the program's own file (the build's game folder, wherever the program runs from);
// else the installation's share/locale, found from the program's own file by the path the install
// rules give (QUILL_LOCALE_FROM_PROGRAMS, relative to the programs' folder, or absolute), so that
// the same files work under any prefix and the catalogues lie where a distribution keeps them.
inline std::string CatalogueFolder(const std::string& language)
{
    const std::string catalogue = "/" + language + "/LC_MESSAGES/" QUILL_TEXT_DOMAIN ".mo";
    auto holds = [&](const std::string& folder) {
        struct stat st;
        return stat((folder + catalogue).c_str(), &st) == 0;
    };
    if (language.empty() || holds("locale")) return "locale";
    const std::string programs = ProgramFolder();
    if (!programs.empty() && holds(programs + "/locale")) return programs + "/locale";
#ifdef QUILL_LOCALE_FROM_PROGRAMS
    const std::string installed = QUILL_LOCALE_FROM_PROGRAMS;
    if (!installed.empty() && installed[0] == '/') return installed;
    if (!programs.empty()) return programs + "/" + installed;
#endif
    return "locale";
}

// Sets up the messages' locale and gettext for the player's language, at the start of main before
// any thread (and again after a toolkit set the locale its own way). Only the messages follow the
// desktop: the other categories stay as the program has them (the game's: C), so that no number,
// file or character class of the game depends on the locale; a toolkit's numbers go back to C.
// The catalogue is chosen here and not left to the C library, which ignores LANGUAGE while the
// messages locale is C, as it is wherever the language's locale is not installed (a minimal
// system has C.UTF-8 alone): the messages locale becomes C.UTF-8 there, and LANGUAGE names the
// chosen language (or C, English), which the programs this one starts inherit and choose alike.
// Texts come out in UTF-8, which the overlay's font and the toolkit read.
inline void SetUpLanguage()
{
    const std::string language = ChooseGameLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                                    std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    const char* messages = std::setlocale(LC_MESSAGES, "");
    if (!messages || std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)
        std::setlocale(LC_MESSAGES, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");
    setenv("LANGUAGE", language.empty() ? "C" : language.c_str(), 1);
    bindtextdomain(QUILL_TEXT_DOMAIN, CatalogueFolder(language).c_str());
    bind_textdomain_codeset(QUILL_TEXT_DOMAIN, "UTF-8");
    textdomain(QUILL_TEXT_DOMAIN);
}
