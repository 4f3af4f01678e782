// core_language.cpp -- the player's language as the desktop's settings choose it, and gettext set
// up by it in a process with no locale of that language: the game folder's catalogue found, its
// UTF-8 texts handed out, numbers in the C form still.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Language.h"

namespace {

struct Choice {
    const char *language, *lcAll, *lcMessages, *lang;  // null: unset
    const char* chosen;                                // "" is English
};

class LanguageChoice : public ::testing::TestWithParam<Choice> {};

TEST_P(LanguageChoice, TheDesktopsSettingsChooseTheCatalogue)
{
    const Choice& c = GetParam();
    EXPECT_EQ(ChooseGameLanguage(c.language, c.lcAll, c.lcMessages, c.lang), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, LanguageChoice,
    ::testing::Values(
        // LANGUAGE is a list: its first language of ours wins, whatever the locale says.
        Choice{"fr:de", nullptr, nullptr, "it_IT.UTF-8", "fr"}, Choice{"xx:pl_PL:de", nullptr, nullptr, nullptr, "pl"},
        Choice{"de", "C", nullptr, nullptr, "de"},
        // English in the list is a choice too, before a later language of ours.
        Choice{"en_GB:de", nullptr, nullptr, nullptr, ""},
        // Without it, the locale in the C library's order: LC_ALL, LC_MESSAGES, LANG.
        Choice{nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", "it_IT", "de"},
        Choice{nullptr, nullptr, "es_ES@euro", "it", "es"}, Choice{nullptr, nullptr, nullptr, "pl_PL", "pl"},
        // An empty variable is an unset one.
        Choice{"", "", "", "it", "it"},
        // C, POSIX and unknown languages are English, and the first variable set decides.
        Choice{"xx", nullptr, nullptr, "xx_YY.UTF-8", ""}, Choice{nullptr, nullptr, nullptr, "C", ""},
        Choice{nullptr, "POSIX", nullptr, "de_DE", ""}, Choice{nullptr, nullptr, nullptr, nullptr, ""},
        // A language is the part before the territory, not a prefix of one.
        Choice{"dex:frisian", nullptr, nullptr, nullptr, ""}));

// The process as a minimal system starts it: no locale of the language installed, the game folder
// the working directory. The catalogue is the game folder's, its texts UTF-8, and numbers keep
// the C form, and characters their C classes.
class LanguageSetUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct stat st;
        if (stat(QUILL_GAME_DIR "/locale/de/LC_MESSAGES/" QUILL_TEXT_DOMAIN ".mo", &st) != 0)
            GTEST_SKIP() << "no catalogues built into " << QUILL_GAME_DIR;
        ASSERT_NE(getcwd(was, sizeof was), nullptr);
        ASSERT_EQ(chdir(QUILL_GAME_DIR), 0);
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    }
    void TearDown() override
    {
        if (was[0]) {
            EXPECT_EQ(chdir(was), 0);
        }
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
        setenv("LANGUAGE", "C", 1);
        SetUpLanguage();
    }
    char was[4096] = "";
};

TEST_F(LanguageSetUp, TheChosenCatalogueSpeaksWithoutItsLocale)
{
    setenv("LANGUAGE", "de", 1);
    SetUpLanguage();
    EXPECT_STREQ(_("SCORE"), "PUNKTE");
    EXPECT_STREQ(_("INCOMING"), "N\xC3\x84"
                                "CHSTE");  // UTF-8 whatever the character type's locale
    EXPECT_STREQ(std::getenv("LANGUAGE"), "de");
    char number[16];
    std::snprintf(number, sizeof number, "%.1f", 1.5);
    EXPECT_STREQ(number, "1.5");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    // Another choice: the locale's language where LANGUAGE names none of ours.
    setenv("LANGUAGE", "xx", 1);
    setenv("LANG", "pl_PL.UTF-8", 1);
    SetUpLanguage();
    EXPECT_STREQ(_("LAUNCH"), "RZUT");
    // Only the messages follow the desktop: the character classes stay the program's.
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
}

TEST_F(LanguageSetUp, EnglishIsTheMessageIdsAndStaysSoForThePrograms)
{
    setenv("LANG", "xx_XX.UTF-8", 1);
    SetUpLanguage();
    EXPECT_STREQ(_("SCORE"), "SCORE");
    // The programs this one starts choose alike: LANGUAGE says English now.
    EXPECT_STREQ(std::getenv("LANGUAGE"), "C");
    EXPECT_EQ(ChooseGameLanguage(std::getenv("LANGUAGE"), nullptr, nullptr, std::getenv("LANG")), "");
}

// Away from a game folder with catalogues the installed ones are looked for beside the program,
// by the install's path from the programs' folder to share/locale.
TEST_F(LanguageSetUp, ElsewhereTheInstalledCataloguesAreLookedFor)
{
    ASSERT_EQ(chdir("/"), 0);
    const std::string folder = CatalogueFolder("de");
    const std::string installed = QUILL_LOCALE_FROM_PROGRAMS;
    if (!installed.empty() && installed[0] == '/')
        EXPECT_EQ(folder, installed);
    else
        EXPECT_EQ(folder, ProgramFolder() + "/" + installed);
    EXPECT_EQ(CatalogueFolder(""), "locale");
}

}  // namespace
