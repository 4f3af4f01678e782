// rules_hiscore.cpp -- the table of the ten best games: entering, order and ties, and its text
// read back without trust.
#include "rules/HiScore.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Text(const HiScoreTable& table)
{
    char text[kHiScoreTextMax];
    const size_t len = HiScoreFormat(table, text, sizeof text);
    return std::string(text, len);
}

HiScoreParseResult Parse(const std::string& text, HiScoreTable& table)
{
    return HiScoreParse(text.data(), text.size(), table);
}

// Points of every entry, in table order.
std::vector<int> Points(const HiScoreTable& table)
{
    std::vector<int> p;
    for (int i = 0; i < table.count; i++) p.push_back(table.entries[i].points);
    return p;
}

// Turns tell the games apart where points tie.
std::vector<int> Turns(const HiScoreTable& table)
{
    std::vector<int> p;
    for (int i = 0; i < table.count; i++) p.push_back(table.entries[i].turns);
    return p;
}

void ExpectOrdered(const HiScoreTable& table)
{
    ASSERT_GE(table.count, 0);
    ASSERT_LE(table.count, kHiScoreEntries);
    for (int i = 0; i < table.count; i++) {
        EXPECT_TRUE(HiScoreValid(table.entries[i])) << i;
        if (i > 0) {
            EXPECT_GE(table.entries[i - 1].points, table.entries[i].points) << i;
        }
    }
}

}  // namespace

TEST(HiScore, GamesEnterByPointsAndTiesKeepTheOlderFirst)
{
    struct Case {
        const char* name;
        std::vector<int> points;  // entered in this order; the k-th game has k turns
        std::vector<int> ranks;   // the rank each took
        std::vector<int> order;   // turns of the table afterwards, best first
    };
    const Case cases[] = {
        {"better games go in front", {10, 30, 20}, {1, 1, 2}, {2, 3, 1}},
        {"a tie goes behind the older game", {50, 50, 50}, {1, 2, 3}, {1, 2, 3}},
        {"a tie goes behind all its equals and in front of the lower", {50, 20, 50, 50}, {1, 2, 2, 3}, {1, 3, 4, 2}},
        {"a full table drops its last game for a better one",
         {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 15},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11}},
        {"a full table keeps its last game against an equal or a lower one",
         {100, 90, 80, 70, 60, 50, 40, 30, 20, 10, 10, 5},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"a new best game in a full table pushes the tenth out",
         {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1},
         {11, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HiScoreTable table = {};
        std::vector<int> ranks;
        for (size_t k = 0; k < c.points.size(); k++)
            ranks.push_back(HiScoreInsert(table, HiScoreEntry{c.points[k], 20261218, (int)k + 1}));
        EXPECT_EQ(ranks, c.ranks);
        EXPECT_EQ(Turns(table), c.order);
        ExpectOrdered(table);
    }
}

TEST(HiScore, OnlyValidGamesEnter)
{
    struct Case {
        HiScoreEntry e;
        bool valid;
    };
    const Case cases[] = {
        {{1, 20261218, 1}, true},
        {{999999999, 99991231, 999999999}, true},
        {{1, 19700101, 0}, true},
        {{2450, 20240229, 37}, true},  // a leap day
        {{0, 20261218, 5}, false},     // a game without points never enters
        {{-5, 20261218, 5}, false},
        {{1000000000, 20261218, 5}, false},
        {{10, 20230229, 5}, false},  // no leap year
        {{10, 21000229, 5}, false},  // a century without a leap day
        {{10, 20000229, 5}, true},   // and one with
        {{10, 20261231, 5}, true},
        {{10, 20261232, 5}, false},
        {{10, 20260431, 5}, false},
        {{10, 20261300, 5}, false},
        {{10, 20260015, 5}, false},
        {{10, 19691231, 5}, false},
        {{10, 0, 5}, false},
        {{10, 20261218, -1}, false},
        {{10, 20261218, 1000000000}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.e.points << " " << c.e.date << " " << c.e.turns);
        EXPECT_EQ(HiScoreValid(c.e), c.valid);
        HiScoreTable table = {};
        EXPECT_EQ(HiScoreInsert(table, c.e), c.valid ? 1 : 0);
        EXPECT_EQ(table.count, c.valid ? 1 : 0);
    }
}

TEST(HiScore, TheTextHasAVersionLineOneLinePerGameAndAnEnd)
{
    HiScoreTable table = {};
    EXPECT_EQ(Text(table), "quillmoor hiscore 2\nend\n");
    HiScoreInsert(table, {1200, 20261217, 20});
    HiScoreInsert(table, {2450, 20261218, 37});
    EXPECT_EQ(Text(table), "quillmoor hiscore 2\n2450 20261218 37\n1200 20261217 20\nend\n");

    // A full table of the longest numbers reads back as it was, and fits the limit.
    HiScoreTable full = {};
    for (int k = 0; k < kHiScoreEntries; k++) HiScoreInsert(full, {999999999 - k, 99991231, 999999999});
    const std::string text = Text(full);
    EXPECT_LT(text.size(), kHiScoreTextMax);
    HiScoreTable back;
    ASSERT_EQ(Parse(text, back), HS_TABLE);
    EXPECT_EQ(Text(back), text);
    char tiny[16];
    EXPECT_EQ(HiScoreFormat(full, tiny, sizeof tiny), 0u) << "a text that does not fit is not written";
}

TEST(HiScore, TiesReadBackInTheirOrder)
{
    const std::string text =
        "quillmoor hiscore 2\n500 20261201 1\n500 20261202 2\n500 20261203 3\n90 20261204 4\nend\n";
    HiScoreTable table;
    ASSERT_EQ(Parse(text, table), HS_TABLE);
    EXPECT_EQ(Turns(table), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Text(table), text);
    // A hand-made order is put right; equal games keep the order they had.
    ASSERT_EQ(Parse("quillmoor hiscore 1\n10 20261201 1\n500 20261202 2\n10 20261203 3\n700 20261204 4\nend\n", table),
              HS_TABLE);
    EXPECT_EQ(Turns(table), (std::vector<int>{4, 2, 1, 3}));
}

TEST(HiScore, ValuesOutOfRangeAreDroppedAndTheRestKept)
{
    const char* lines[] = {
        "0 20261218 5",                        // no points
        "1000000000 20261218 5",               // too many
        "99999999999999999999999 20261218 5",  // far too many: not wrapped round
        "10 20260230 5",                       // no such day
        "10 19691231 5",                       // before the calendar starts
        "10 20261218 1000000000",              // too many turns
        "10 2026121 5",                        // seven digits: no date
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const std::string text =
            std::string("quillmoor hiscore 1\n300 20261201 7\n") + line + "\n200 20261202 9\nend\n";
        HiScoreTable table;
        ASSERT_EQ(Parse(text, table), HS_TABLE);
        EXPECT_EQ(Points(table), (std::vector<int>{300, 200}));
    }
}

TEST(HiScore, TextThatIsNotOursReadsAsAnEmptyTable)
{
    const std::string good = "quillmoor hiscore 1\n2450 20261218 37\nend\n";
    const std::vector<std::string> texts = {
        "",
        "\n",
        "end\n",
        "quillmoor hiscore 1\n",                                                  // no end
        "quillmoor hiscore 1\nend",                                               // the end line unfinished
        "quillmoor hiscore 3\n2450 20261218 37\nend\n",                           // another version
        "Quillmoor hiscore 1\n2450 20261218 37\nend\n",                           // not the version line
        "\nquillmoor hiscore 1\n2450 20261218 37\nend\n",                         // something before it
        good + "end\n",                                                           // something after the end
        good + "\n",                                                              //
        "quillmoor hiscore 1\r\n2450 20261218 37\r\nend\r\n",                     // another line end
        "quillmoor hiscore 1\n2450  20261218 37\nend\n",                          // two spaces
        "quillmoor hiscore 1\n 2450 20261218 37\nend\n",                          // a leading space
        "quillmoor hiscore 1\n2450 20261218 37 \nend\n",                          // a trailing one
        "quillmoor hiscore 1\n2450 20261218\nend\n",                              // a number short
        "quillmoor hiscore 1\n2450 20261218 37 4\nend\n",                         // one too many
        "quillmoor hiscore 1\n-2450 20261218 37\nend\n",                          // a sign
        "quillmoor hiscore 1\n2450 2026-12-18 37\nend\n",                         // a date of another form
        "quillmoor hiscore 1\n2x50 20261218 37\nend\n",                           // a letter
        "quillmoor hiscore 1\n\nend\n",                                           // an empty line
        "quillmoor hiscore 1\n2450 20261218 37\nend\nend\n",                      // two ends
        std::string("quillmoor hiscore 1\n2450 2026") + '\0' + "1218 37\nend\n",  // a zero byte
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(testing::PrintToString(text));
        HiScoreTable table = {5, {}};
        EXPECT_EQ(Parse(text, table), HS_FOREIGN);
        EXPECT_EQ(table.count, 0);
    }
    // Eleven lines are more than a table of ours ever holds, even with one of them dropped.
    std::string eleven = "quillmoor hiscore 1\n";
    for (int k = 0; k < 11; k++) eleven += std::to_string(k == 5 ? 0 : 100 - k) + " 20261218 1\n";
    eleven += "end\n";
    HiScoreTable table;
    EXPECT_EQ(Parse(eleven, table), HS_FOREIGN);
    // And a text past the limit is not read, whatever it holds.
    std::string padded = "quillmoor hiscore 1\n";
    while (padded.size() <= kHiScoreTextMax) padded += "2450 20261218 37\n";
    EXPECT_EQ(Parse(padded + "end\n", table), HS_FOREIGN);
}

TEST(HiScore, ATextCutAtAnyByteReadsAsAnEmptyTable)
{
    HiScoreTable full = {};
    for (int k = 0; k < kHiScoreEntries; k++) HiScoreInsert(full, {5000 - 37 * k, 20261218 - k, 30 + k});
    const std::string text = Text(full);
    for (size_t cut = 0; cut < text.size(); cut++) {
        HiScoreTable table = {};
        ASSERT_EQ(HiScoreParse(text.data(), cut, table), HS_FOREIGN) << "cut at " << cut;
        ASSERT_EQ(table.count, 0) << "cut at " << cut;
    }
    HiScoreTable table;
    EXPECT_EQ(HiScoreParse(text.data(), text.size(), table), HS_TABLE);
    EXPECT_EQ(table.count, kHiScoreEntries);
}

TEST(HiScore, RandomBytesAndDamagedTextsNeverGiveABrokenTable)
{
    std::srand(17);
    HiScoreTable full = {};
    for (int k = 0; k < kHiScoreEntries; k++) HiScoreInsert(full, {9000 - 11 * k, 20250101 + k, 12 + k});
    const std::string good = Text(full);
    const std::string alphabet = "0123456789 \nendquilmorhsc1";
    int tables = 0;
    for (int round = 0; round < 3000; round++) {
        std::string text;
        if (round % 3 == 0) {
            // Plain noise, every byte value.
            text.resize((size_t)(std::rand() % 600));
            for (char& ch : text) ch = (char)(std::rand() % 256);
        } else {
            // The good text with a few bytes changed, put in or taken out.
            text = good;
            for (int k = 1 + std::rand() % 3; k > 0; k--) {
                const size_t at = (size_t)std::rand() % text.size();
                const char ch = round % 3 == 1 ? (char)(std::rand() % 256) : alphabet[std::rand() % alphabet.size()];
                switch (std::rand() % 3) {
                case 0: text[at] = ch; break;
                case 1: text.insert(at, 1, ch); break;
                default: text.erase(at, 1); break;
                }
            }
        }
        HiScoreTable table;
        const HiScoreParseResult r = Parse(text, table);
        if (r == HS_FOREIGN) {
            ASSERT_EQ(table.count, 0);
            continue;
        }
        tables++;
        ExpectOrdered(table);
        // What reads as a table writes back as a table of ours.
        HiScoreTable again;
        ASSERT_EQ(Parse(Text(table), again), HS_TABLE);
        ASSERT_EQ(Text(again), Text(table));
    }
    EXPECT_GT(tables, 0) << "some changes (a digit for a digit) still give a table";
}

namespace {

std::string Clean(const std::string& raw)
{
    char name[kHiScoreNameBytes];
    HiScoreCleanName(raw.data(), raw.size(), name);
    return name;
}

}  // namespace

TEST(HiScoreName, ControlCharactersAndBrokenBytesGoTheRestOfTheNameStays)
{
    struct Case {
        std::string raw, name;
    };
    const Case cases[] = {
        {"Ada Lovelace", "Ada Lovelace"},
        {"Jos\xC3\xA9 M\xC3\xBCller-\xC5\x81ukasz", "Jos\xC3\xA9 M\xC3\xBCller-\xC5\x81ukasz"},  // Latin-1, Extended-A
        {"\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x99", "\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x99"},  // UTF-8 the font lacks
        {"Ada\tLove\nlace\r", "AdaLovelace"},                                              // C0 controls
        {"\x1B[31mRed\x7F", "[31mRed"},                                                     // escape, DEL
        {"A\xC2\x85" "B\xC2\x9F" "C", "ABC"},                                               // C1 controls
        {std::string("Zero\0Byte", 9), "ZeroByte"},
        {"Bad\xFF\xC3 bytes\xE2\x82", "Bad bytes"},  // bytes of no sequence, a cut one at the end
        {"\xC0\xAF" "overlong", "overlong"},
        {"   Spaced Out   ", "Spaced Out"},  // the ends trimmed, the inside kept
        {"\t \n", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Clean(c.raw), c.name) << testing::PrintToString(c.raw);
}

TEST(HiScoreName, ALongNameIsCutBeforeACharacterAtItsBounds)
{
    // Twenty characters at most.
    EXPECT_EQ(Clean("Bartholomew Fitzgerald-Smythe"), "Bartholomew Fitzgera");
    std::string accents;
    for (int i = 0; i < 30; i++) accents += "\xC3\xA9";
    EXPECT_EQ(Clean(accents), accents.substr(0, 40));
    // Four-byte characters: 63 bytes hold fifteen of them, never a part of the sixteenth.
    std::string wide;
    for (int i = 0; i < 20; i++) wide += "\xF0\x9F\x8E\xB1";
    EXPECT_EQ(Clean(wide), wide.substr(0, 60));
    // Spaces at the cut are the end's: trimmed.
    EXPECT_EQ(Clean("Nineteen characters and more"), "Nineteen characters");
}

TEST(HiScoreName, TheDateReadsYearMonthDay)
{
    for (const auto& [date, text] : {std::pair{20261231, "2026-12-31"}, {19700101, "1970-01-01"}, {99991231, "9999-12-31"}}) {
        char shown[11];
        HiScoreDateText(date, shown);
        EXPECT_STREQ(shown, text);
    }
}

TEST(HiScore, NamesGoInTheSecondVersionAndReadBackWithTheirSpaces)
{
    HiScoreTable table = {};
    HiScoreEntry ada = {2450, 20261218, 37};
    std::snprintf(ada.name, sizeof ada.name, "%s", "Ada King-Noel Byron");
    HiScoreEntry jose = {1200, 20261217, 20};
    std::snprintf(jose.name, sizeof jose.name, "%s", "Jos\xC3\xA9 M\xC3\xBCller");
    HiScoreInsert(table, ada);
    HiScoreInsert(table, jose);
    HiScoreInsert(table, {900, 20261216, 9});  // a game without a name
    const std::string text = Text(table);
    EXPECT_EQ(text, "quillmoor hiscore 2\n2450 20261218 37 Ada King-Noel Byron\n1200 20261217 20 Jos\xC3\xA9 M\xC3\xBCller\n"
                    "900 20261216 9\nend\n");
    HiScoreTable back;
    ASSERT_EQ(Parse(text, back), HS_TABLE);
    ASSERT_EQ(back.count, 3);
    EXPECT_STREQ(back.entries[0].name, "Ada King-Noel Byron");
    EXPECT_STREQ(back.entries[1].name, "Jos\xC3\xA9 M\xC3\xBCller");
    EXPECT_STREQ(back.entries[2].name, "");
    EXPECT_EQ(Text(back), text);

    // A name of another form is written as the table keeps names: it cannot break its line.
    HiScoreTable odd = {};
    HiScoreEntry e = {10, 20261218, 1};
    std::snprintf(e.name, sizeof e.name, "%s", " two\nlines ");
    HiScoreInsert(odd, e);
    EXPECT_EQ(Text(odd), "quillmoor hiscore 2\n10 20261218 1 twolines\nend\n");
    // And a full table of the longest names fits the text's limit.
    HiScoreTable full = {};
    for (int k = 0; k < kHiScoreEntries; k++) {
        HiScoreEntry big = {999999999 - k, 99991231, 999999999};
        for (int i = 0; i < 15; i++) std::memcpy(big.name + 4 * i, "\xF0\x9F\x8E\xB1", 4);
        HiScoreInsert(full, big);
    }
    const std::string longest = Text(full);
    ASSERT_GT(longest.size(), 0u);
    EXPECT_LT(longest.size(), kHiScoreTextMax);
    HiScoreTable again;
    ASSERT_EQ(Parse(longest, again), HS_TABLE);
    EXPECT_EQ(Text(again), longest);
}

TEST(HiScore, AFileOfTheFirstVersionStillReadsItsGamesWithoutNames)
{
    const std::string first = "quillmoor hiscore 1\n2450 20261218 37\n1200 20261217 20\nend\n";
    HiScoreTable table;
    ASSERT_EQ(Parse(first, table), HS_TABLE);
    EXPECT_EQ(Points(table), (std::vector<int>{2450, 1200}));
    EXPECT_EQ(Turns(table), (std::vector<int>{37, 20}));
    EXPECT_STREQ(table.entries[0].name, "");
    EXPECT_STREQ(table.entries[1].name, "");
    // Written again, it is of the second version.
    EXPECT_EQ(Text(table), "quillmoor hiscore 2\n2450 20261218 37\n1200 20261217 20\nend\n");
}

TEST(HiScore, ANameReadsAsTheTableKeepsNamesAndAMisplacedOneIsNotOurs)
{
    HiScoreTable table;
    // Bytes the table never writes are dropped from the name; the game stays.
    ASSERT_EQ(Parse("quillmoor hiscore 2\n2450 20261218 37 Ada\x01\xFF Byron\nend\n", table), HS_TABLE);
    ASSERT_EQ(table.count, 1);
    EXPECT_STREQ(table.entries[0].name, "Ada Byron");
    ASSERT_EQ(Parse("quillmoor hiscore 2\n2450 20261218 37 \x01\nend\n", table), HS_TABLE);
    EXPECT_STREQ(table.entries[0].name, "");
    const std::vector<std::string> foreign = {
        "quillmoor hiscore 1\n2450 20261218 37 Ada\nend\n",  // the first version had no names
        "quillmoor hiscore 2\n2450 20261218 37 \nend\n",     // a space, and no name after it
        "quillmoor hiscore 2\n2450 20261218 37\tAda\nend\n", // another separator
        "quillmoor hiscore 2\n2450 20261218 Ada\nend\n",     // a name for the turns
        "quillmoor hiscore 2\n2450 20261218 37 Ada",         // no end
    };
    for (const std::string& text : foreign) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(Parse(text, table), HS_FOREIGN);
        EXPECT_EQ(table.count, 0);
    }
}
