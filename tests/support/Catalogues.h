// Catalogues.h -- the game's catalogues as the tests read them: the build's compiled ones in the
// game folder, a message in each language, the longest of a message's translations, and the
// process's language switched for a picture and back to English.
#pragma once

#include <clocale>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/GlyphSheet.h"
#include "core/Language.h"

namespace xtest {

// Whether the build compiled the catalogues into the game folder.
inline bool CataloguesBuilt()
{
    struct stat st;
    for (const char* language : kGameLanguages)
        if (stat(
                (std::string(QUILL_GAME_DIR) + "/locale/" + language + "/LC_MESSAGES/" QUILL_TEXT_DOMAIN ".mo").c_str(),
                &st) != 0)
            return false;
    return true;
}

// Makes the process speak a language ("" English) from the game folder's catalogues, as the game
// does where the language's locale is not installed. Every _() after this is in it.
inline void SpeakLanguage(const std::string& language)
{
    setenv("LANGUAGE", language.empty() ? "C" : language.c_str(), 1);
    std::setlocale(LC_MESSAGES, "C.UTF-8");
    bindtextdomain(QUILL_TEXT_DOMAIN, QUILL_GAME_DIR "/locale");
    bind_textdomain_codeset(QUILL_TEXT_DOMAIN, "UTF-8");
    textdomain(QUILL_TEXT_DOMAIN);  // a new domain setting: the texts looked up afresh
}

// A message in a language ("" English); the process speaks English again afterwards.
inline std::string Translation(const std::string& language, const char* msgid)
{
    SpeakLanguage(language);
    const std::string text = _(msgid);
    SpeakLanguage("");
    return text;
}

// The message in English and in every language of the game.
inline std::vector<std::string> Translations(const char* msgid)
{
    std::vector<std::string> all{msgid};
    for (const char* language : kGameLanguages) all.push_back(Translation(language, msgid));
    return all;
}

// The translation (or the English text) with the most glyphs.
inline std::string LongestTranslation(const char* msgid)
{
    std::string longest = msgid;
    for (const std::string& t : Translations(msgid))
        if (GlyphCount(t.c_str()) > GlyphCount(longest.c_str())) longest = t;
    return longest;
}

}  // namespace xtest
