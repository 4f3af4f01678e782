// render_bitmap.cpp -- the BMP reader on small files made here: layouts, rejected kinds,
// truncation, and headers that lie about their sizes; the mipmap chain's shape and refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>

#include "render/Bitmap.h"
#include "support/BmpFile.h"
#include "support/OutsideFiles.h"

using namespace bmptest;

namespace {

std::string TempPath(const char* tag)
{
    return std::string(::testing::TempDir()) + "quill_bmp_" + std::to_string(getpid()) + "_" + tag + ".bmp";
}

bool LoadBytes(MY_BITMAP& b, const std::vector<uint8_t>& bytes, const char* tag = "t")
{
    std::string path = TempPath(tag);
    EXPECT_TRUE(Write(path, bytes));
    bool ok = b.Load(path.c_str());
    std::remove(path.c_str());
    return ok;
}

void ExpectEmpty(const MY_BITMAP& b)
{
    EXPECT_EQ(b.width, 0);
    EXPECT_EQ(b.height, 0);
    EXPECT_EQ(b.bytesPerPixel, 0);
    EXPECT_EQ(b.bytesPerLine, 0);
    EXPECT_EQ(b.store, nullptr);
    EXPECT_EQ(b.pixels, nullptr);
}

}  // namespace

struct Layout {
    int width, height, bits, bytesPerLine;
};
class BitmapLayout : public ::testing::TestWithParam<Layout> {};

// Rows land in file order with the padding skipped: every pixel byte where it belongs and no
// padding byte (0xEE) read as a pixel.
TEST_P(BitmapLayout, RowsReadInFileOrderPaddingSkipped)
{
    Layout l = GetParam();
    MY_BITMAP b;
    ASSERT_TRUE(LoadBytes(b, Make(l.width, l.height, l.bits)));
    EXPECT_EQ(b.width, l.width);
    EXPECT_EQ(b.height, l.height);
    EXPECT_EQ(b.bytesPerPixel, l.bits / 8);
    EXPECT_EQ(b.bytesPerLine, l.bytesPerLine);
    EXPECT_EQ(b.pixels, b.GetLinePtr(0));
    for (int y = 0; y < l.height; y++) {
        const unsigned char* p = b.GetLinePtr(y);
        EXPECT_EQ(p, b.pixels + y * l.bytesPerLine);
        for (int x = 0; x < l.width; x++)
            for (int c = 0; c < l.bits / 8; c++)
                ASSERT_EQ(p[x * (l.bits / 8) + c], PatternByte(x, y, c)) << "x " << x << " row " << y << " c " << c;
        for (int i = l.width * (l.bits / 8); i < l.bytesPerLine; i++) EXPECT_EQ(p[i], 0) << "padding in the store";
    }
}
INSTANTIATE_TEST_SUITE_P(Bmp, BitmapLayout,
                         ::testing::Values(Layout{3, 2, 24, 12},  // 9 bytes and 3 of padding
                                           Layout{1, 1, 24, 4}, Layout{4, 3, 24, 12}, Layout{5, 2, 24, 16},
                                           Layout{3, 2, 32, 12}, Layout{1, 4, 32, 4}));

TEST(Bitmap, LongerInfoHeaderIsHarmless)
{
    MY_BITMAP b;
    ASSERT_TRUE(LoadBytes(b, Make(2, 2, 24, 124)));
    EXPECT_EQ(b.GetLinePtr(1)[0], PatternByte(0, 1, 0));
}

TEST(Bitmap, ReloadAndFreeMemLeaveNoTrace)
{
    MY_BITMAP b;
    ASSERT_TRUE(LoadBytes(b, Make(4, 4, 32)));
    EXPECT_FALSE(b.Load("/nonexistent/file.bmp"));
    ExpectEmpty(b);
    ASSERT_TRUE(LoadBytes(b, Make(2, 1, 24)));
    b.FreeMem();
    ExpectEmpty(b);
    EXPECT_FALSE(b.Load(nullptr));
}

// Nothing but a regular file within the limit is read, and nothing else is waited for: a FIFO
// nobody writes, a device that never ends, and a good picture one byte too long are refused
// (and the picture at exactly the limit still loads).
// Only a regular file within the limit is read; what is refused says why, in a player's words.
TEST(Bitmap, ReadsOnlyRegularFilesWithinTheLimit)
{
    const std::vector<uint8_t> good = Make(2, 2, 32);
    const std::string path = TempPath("outside");
    const char* reasons[] = {"a FIFO, not a file", "a device, not a file", "larger than"};
    for (const outside::Kind& kind : outside::kAllKinds) {
        SCOPED_TRACE(outside::Name(kind));
        ASSERT_TRUE(outside::Make(path, kind, good, MY_BITMAP::kMaxFileBytes));
        MY_BITMAP b;
        const char* why = nullptr;
        EXPECT_FALSE(b.Load(path.c_str(), &why));
        ASSERT_NE(why, nullptr);
        EXPECT_EQ(std::string(why).rfind(reasons[&kind - outside::kAllKinds], 0), 0u) << why;
        ExpectEmpty(b);
    }
    ASSERT_TRUE(outside::WritePadded(path, good, MY_BITMAP::kMaxFileBytes));
    MY_BITMAP b;
    const char* why = "unset";
    EXPECT_TRUE(b.Load(path.c_str(), &why));
    EXPECT_EQ(why, nullptr);
    EXPECT_EQ(b.GetLinePtr(1)[4], PatternByte(1, 1, 0));
    EXPECT_FALSE(b.Load(::testing::TempDir().c_str(), &why)) << "a folder";
    EXPECT_STREQ(why, "a folder, not a file");
    std::remove(path.c_str());
    EXPECT_FALSE(b.Load(path.c_str(), &why));
    EXPECT_STREQ(why, "missing");
}

struct Bad {
    const char* name;
    std::vector<uint8_t> bytes;
};

static std::vector<Bad> BadFiles()
{
    std::vector<Bad> v;
    v.push_back({"8-bit", Make(4, 4, 8)});
    v.push_back({"16-bit", Make(4, 4, 16)});
    auto sig = Make(2, 2, 24);
    sig[0] = 'M';
    sig[1] = 'B';
    v.push_back({"signature", sig});
    v.push_back({"empty", {}});
    auto headerOnly = Make(2, 2, 24);
    headerOnly.resize(54);
    v.push_back({"header only", headerOnly});
    auto shortInfo = Make(2, 2, 24);
    shortInfo.resize(30);
    v.push_back({"short info header", shortInfo});
    auto cut = Make(3, 3, 24);
    cut.resize(cut.size() - 12 + 8);  // ends inside the last row's pixels
    v.push_back({"ends in pixel data", cut});
    auto zeroW = Make(2, 2, 24);
    Put32(zeroW, 18, 0);
    v.push_back({"zero width", zeroW});
    auto zeroH = Make(2, 2, 24);
    Put32(zeroH, 22, 0);
    v.push_back({"zero height", zeroH});
    auto negW = Make(2, 2, 24);
    Put32(negW, 18, (uint32_t)-2);
    v.push_back({"negative width", negW});
    auto topDown = Make(2, 2, 24);
    Put32(topDown, 22, (uint32_t)-2);
    v.push_back({"negative height (top-down)", topDown});
    auto huge = Make(2, 2, 32);
    Put32(huge, 18, 0x7FFFFFFF);
    Put32(huge, 22, 0x7FFFFFFF);
    v.push_back({"absurd size", huge});
    auto overflow = Make(2, 2, 32);
    Put32(overflow, 18, 0x40000001);  // width x 4 overflows 32 bits
    Put32(overflow, 22, 1);
    v.push_back({"line size overflow", overflow});
    auto big = Make(2, 2, 24);
    Put32(big, 18, 16000);
    Put32(big, 22, 16000);  // allowed side, but the file holds nothing of it
    v.push_back({"size beyond the file", big});
    auto off = Make(2, 2, 24);
    Put32(off, 10, 0xFFFFFFF0u);
    v.push_back({"pixel offset past the end", off});
    auto off2 = Make(2, 2, 24);
    Put32(off2, 10, (uint32_t)off2.size() - 4);  // data would start inside the last row
    v.push_back({"pixel offset too late", off2});
    return v;
}

TEST(Bitmap, RejectsBadFilesAndStaysEmpty)
{
    int i = 0;
    for (const Bad& bad : BadFiles()) {
        MY_BITMAP b;
        EXPECT_FALSE(LoadBytes(b, bad.bytes, std::to_string(i++).c_str())) << bad.name;
        ExpectEmpty(b);
    }
}

TEST(Bitmap, SetSizeLimits)
{
    MY_BITMAP b;
    EXPECT_TRUE(b.SetSize(3, 2, 3));
    EXPECT_EQ(b.bytesPerLine, 12);
    for (int i = 0; i < 24; i++) EXPECT_EQ(b.pixels[i], 0);
    EXPECT_FALSE(b.SetSize(0, 5, 3));
    ExpectEmpty(b);
    EXPECT_FALSE(b.SetSize(5, -1, 3));
    EXPECT_FALSE(b.SetSize(MY_BITMAP::kMaxSide + 1, 1, 4));
    EXPECT_FALSE(b.SetSize(MY_BITMAP::kMaxSide, MY_BITMAP::kMaxSide, 4));  // 1 GiB
    EXPECT_FALSE(b.SetSize(2, 2, 0));
    ExpectEmpty(b);
}

// The chain's levels halve down to 1 x 1, one side staying at 1 once it gets there, with rows
// padded to 4 bytes; a picture GLU scales (a side not a power of two) and an empty one build no
// chain and leave none behind. (The texels against GLU's are the drawing tests'.)
TEST(MipmapChain, LevelsDownToOnePixelAndRefusals)
{
    MY_BITMAP b;
    MipmapChain chain;
    ASSERT_TRUE(b.SetSize(8, 2, 3));
    ASSERT_TRUE(chain.Build(b));
    EXPECT_TRUE(chain.BuiltFor(b));
    const int want[][3] = {{4, 1, 12}, {2, 1, 8}, {1, 1, 4}};
    ASSERT_EQ(chain.count, 3);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(chain.levels[i].width, want[i][0]) << i;
        EXPECT_EQ(chain.levels[i].height, want[i][1]) << i;
        EXPECT_EQ(chain.levels[i].bytesPerLine, want[i][2]) << i;
        EXPECT_NE(chain.levels[i].texels, nullptr) << i;
    }
    MY_BITMAP other;
    ASSERT_TRUE(other.SetSize(8, 2, 4));
    EXPECT_FALSE(chain.BuiltFor(other)) << "another pixel size";
    ASSERT_TRUE(b.SetSize(1, 1, 4));
    ASSERT_TRUE(chain.Build(b));
    EXPECT_EQ(chain.count, 0);
    EXPECT_TRUE(chain.BuiltFor(b));

    const int refused[][2] = {{3, 4}, {4, 6}, {5, 5}, {1, 3}};
    for (const auto& r : refused) {
        ASSERT_TRUE(b.SetSize(r[0], r[1], 3));
        EXPECT_FALSE(chain.Build(b)) << r[0] << " x " << r[1];
        EXPECT_EQ(chain.count, 0);
        EXPECT_FALSE(chain.BuiltFor(b));
    }
    b.FreeMem();
    EXPECT_FALSE(chain.Build(b)) << "an empty picture";
    EXPECT_FALSE(chain.BuiltFor(b));
}

// Bounded random mutation of valid files: every result is either a clean failure or a
// picture whose fields keep the class's invariant. Under the sanitizers any out-of-bounds
// read or write fails the test.
TEST(BitmapFuzz, RandomMutationsNeverFault)
{
    std::mt19937 rng(20261218);
    const std::vector<std::vector<uint8_t>> seeds = {Make(3, 2, 24), Make(5, 3, 32), Make(1, 1, 24),
                                                     Make(7, 4, 24, 108)};
    std::string path = TempPath("fuzz");
    const int kInputs = 3000;
    int loaded = 0;
    for (int i = 0; i < kInputs; i++) {
        std::vector<uint8_t> b = seeds[rng() % seeds.size()];
        int edits = 1 + rng() % 6;
        for (int e = 0; e < edits; e++) {
            switch (rng() % 5) {
            case 0:
                if (!b.empty()) b[rng() % b.size()] = (uint8_t)rng();
                break;
            case 1: b.resize(rng() % (b.size() + 1)); break;               // truncate
            case 2: b.insert(b.end(), rng() % 64, (uint8_t)rng()); break;  // extend
            case 3:
                if (b.size() >= 30) Put32(b, 18 + 4 * (rng() % 2), rng());
                break;  // size fields
            case 4:
                if (b.size() >= 14) Put32(b, 10, rng() % 200);
                break;  // pixel offset
            }
        }
        ASSERT_TRUE(Write(path, b));
        MY_BITMAP bm;
        if (bm.Load(path.c_str())) {
            loaded++;
            ASSERT_GT(bm.width, 0);
            ASSERT_GT(bm.height, 0);
            ASSERT_TRUE(bm.bytesPerPixel == 3 || bm.bytesPerPixel == 4);
            ASSERT_EQ(bm.bytesPerLine % 4, 0);
            ASSERT_LE((long long)bm.bytesPerLine * bm.height, (long long)b.size() + 4);
            volatile unsigned sum = 0;
            for (int y = 0; y < bm.height; y++)
                for (int x = 0; x < bm.bytesPerLine; x++) sum = sum + bm.GetLinePtr(y)[x];
        }
    }
    std::remove(path.c_str());
    std::printf("BMP fuzz: %d inputs, %d loaded\n", kInputs, loaded);
    EXPECT_GT(loaded, 0);
}
