// core_glyphsheet.cpp -- the font sheet's cells and the reading of a UTF-8 text into glyphs:
// well-formed characters, and every kind of malformed byte read alone, nothing past the end.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/GlyphSheet.h"

namespace {

struct Reading {
    const char* name;
    std::string bytes;
    std::vector<char32_t> read;  // what NextCharacter returns, in order
};

const char32_t kBad = kBadByte;

class Utf8 : public ::testing::TestWithParam<Reading> {};

// Each text is read from a heap block of exactly its bytes and the terminating zero, so that
// the address sanitizer stops a read past the end.
TEST_P(Utf8, ReadsEachCharacterAndEachBadByteAlone)
{
    const Reading& r = GetParam();
    std::vector<char> block(r.bytes.begin(), r.bytes.end());
    block.push_back(0);
    std::vector<char32_t> read;
    for (const char* p = block.data(); *p && read.size() <= r.bytes.size();) read.push_back(NextCharacter(p));
    EXPECT_EQ(read, r.read);
    EXPECT_EQ(GlyphCount(block.data()), (int)r.read.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8,
    ::testing::Values(
        Reading{"empty", "", {}}, Reading{"ascii", "SCORE 0", {'S', 'C', 'O', 'R', 'E', ' ', '0'}},
        Reading{"controls", "\x01\x7f", {0x01, 0x7F}},
        Reading{"two bytes", "\xC3\xA9\xC5\x81\xC5\xBF", {0xE9, 0x141, 0x17F}},
        Reading{"two bytes, the smallest and largest", "\xC2\x80\xDF\xBF", {0x80, 0x7FF}},
        Reading{"three bytes", "\xE2\x82\xAC\xE0\xA0\x80\xEF\xBF\xBF", {0x20AC, 0x800, 0xFFFF}},
        Reading{"three bytes, beside the surrogates", "\xED\x9F\xBF\xEE\x80\x80", {0xD7FF, 0xE000}},
        Reading{"four bytes", "\xF0\x9F\x98\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", {0x1F600, 0x10000, 0x10FFFF}},
        Reading{"lone continuation bytes",
                "\x80"
                "A\xBF",
                {kBad, 'A', kBad}},
        Reading{"overlong two bytes", "\xC0\xAF\xC1\xBF", {kBad, kBad, kBad, kBad}},
        Reading{"overlong three bytes", "\xE0\x80\xAF\xE0\x9F\xBF", {kBad, kBad, kBad, kBad, kBad, kBad}},
        Reading{"overlong four bytes", "\xF0\x8F\xBF\xBF", {kBad, kBad, kBad, kBad}},
        Reading{"a surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
        Reading{"beyond U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
        Reading{"bytes that never begin a character", "\xF5\xFE\xFF", {kBad, kBad, kBad}},
        Reading{"cut short by the end: two bytes", "A\xC3", {'A', kBad}},
        Reading{"cut short by the end: three bytes", "\xE2\x82", {kBad, kBad}},
        Reading{"cut short by the end: four bytes", "\xF0\x9F\x98", {kBad, kBad, kBad}},
        Reading{"cut short by another character",
                "\xC3"
                "A\xE2\x82"
                "B",
                {kBad, 'A', kBad, kBad, 'B'}},
        Reading{"a lead after a lead", "\xC3\xC3\xA9", {kBad, 0xE9}}),
    [](const ::testing::TestParamInfo<Reading>& param) {
        std::string name;
        for (const char* c = param.param.name; *c; c++) name += std::isalnum((unsigned char)*c) ? *c : '_';
        return name;
    });

// Every character the font holds has a cell of its own in the grid; every other one is drawn
// by the placeholder's cell, which no character shares.
TEST(GlyphSheet, EveryHeldCharacterHasACellOfItsOwn)
{
    std::set<int> cells;
    int held = 0;
    for (char32_t c = 0; c < 0x400; c++) {
        const int cell = GlyphCell(c);
        ASSERT_GE(cell, 0);
        ASSERT_LT(cell, kGlyphColumns * kGlyphRows);
        if (!FontHolds(c)) {
            EXPECT_EQ(cell, kPlaceholderCell) << std::hex << (unsigned)c;
            continue;
        }
        held++;
        EXPECT_NE(cell, kPlaceholderCell) << std::hex << (unsigned)c;
        EXPECT_TRUE(cells.insert(cell).second) << std::hex << (unsigned)c << " shares a cell";
        EXPECT_LE(GlyphSquareLeft(cell) + kGlyphSquareSide, kGlyphSheetWidth);
        EXPECT_LE(GlyphSquareTop(cell) + kGlyphSquareSide + kGlyphSquareTop, kGlyphSheetHeight);
    }
    EXPECT_EQ(held, 95 + 96 + 128);
    for (char32_t c : {0x1Fu, 0x7Fu, 0x80u, 0x9Fu, 0x180u, 0x20ACu, 0xFFFDu, 0x1F600u}) EXPECT_FALSE(FontHolds(c));
    EXPECT_EQ(GlyphCell(kBadByte), kPlaceholderCell);
}

// A-Z and 0-9 stand in the top-left 6 x 6 cells in the order they always had, their squares
// where those cells stood modulo 8 texels: a text of them samples the same texels at every
// mipmap level down to an eighth.
TEST(GlyphSheet, CapitalsAndDigitsKeepTheirPlaces)
{
    const char* classic = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int g = 0; g < 36; g++) {
        const int cell = GlyphCell((char32_t)classic[g]);
        EXPECT_EQ(cell % kGlyphColumns, g % 6) << classic[g];
        EXPECT_EQ(cell / kGlyphColumns, g / 6) << classic[g];
        EXPECT_EQ(GlyphSquareLeft(cell), 42 * (g % 6)) << classic[g];
        EXPECT_EQ(GlyphSquareTop(cell) % 8, (42 * (g / 6)) % 8) << classic[g];
    }
}

}  // namespace
