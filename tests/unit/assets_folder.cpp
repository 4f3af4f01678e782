// The game's folder after the build: exactly the files the game and the setup tool load, each
// accepted by the game's own readers, and the icons at their sizes.
#include "assets_files.h"

#include "audio/MidiFile.h"
#include "core/Files.h"
#include "audio/WavReader.h"
#include "render/Bitmap.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <cstdlib>
#include <set>
#include <string>

using namespace assets_test;

namespace {

// Compares what lies in the built game folder with what the game's file table names, then opens
// the files with the game's own bitmap, WAV and MIDI readers. The expected names are worked out
// once, before the tests run, and serve both the folder listings and the loading loops. PNG files
// go through the test's header reader instead, and some of those are looked up in the build folder
// rather than the game's.
const std::string kGame = QUILL_GAME_DIR;

// The names below Tex/ and snd/ in the game's own table.
std::set<std::string> InFolder(const std::string& folder)
{
    std::vector<const char*> all(std::begin(kTextureFiles), std::end(kTextureFiles));
    all.insert(all.end(), {kNormalMapFile, kPlainTableFile, kMusicFile});
    all.insert(all.end(), std::begin(kSoundFiles), std::end(kSoundFiles));
    std::set<std::string> names;
    // Null slots are skipped and the folder with its slash is cut off: for "Tex", "Tex/x.bmp"
    // gives "x.bmp". The set merges slots that share a file.
    for (const char* f : all)
        if (f && std::string(f).rfind(folder + "/", 0) == 0) names.insert(f + folder.size() + 1);
    return names;
}
const std::set<std::string> kPictures = InFolder("Tex");
const std::set<std::string> kSounds = InFolder("snd");

// Names starting with a dot are left out, which also drops "." and "..". A folder that cannot be
// opened gives an empty set, which fails against any expected names.
std::set<std::string> List(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.') names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace

// Equality works both ways: a stray file in the folder fails the test just as a missing one does.
TEST(AssetFolder, TexHoldsExactlyTheGamesPictures) { EXPECT_EQ(List(kGame + "/Tex"), kPictures); }

TEST(AssetFolder, SndHoldsExactlyTheGamesSoundsAndTune) { EXPECT_EQ(List(kGame + "/snd"), kSounds); }

TEST(AssetFolder, TheGamesBitmapReaderLoadsEveryPicture)
{
    for (const std::string& name : kPictures) {
        SCOPED_TRACE(name);
        MY_BITMAP bmp;
        ASSERT_TRUE(bmp.Load((kGame + "/Tex/" + name).c_str()));
        EXPECT_GT(bmp.width, 0);
        // 3 bytes a pixel: the pictures are stored without alpha, unlike the window icon tested
        // further down.
        EXPECT_EQ(bmp.bytesPerPixel, 3);
    }
}

TEST(AssetFolder, TheGamesWavReaderLoadsEverySoundAsMono16)
{
    for (const std::string& name : kSounds) {
        // The tune shares this folder and is tested separately. The length test comes first
        // because size() - 4 would wrap around on a shorter name.
        if (name.size() < 4 || name.substr(name.size() - 4) != ".wav") continue;
        SCOPED_TRACE(name);
        // None of the checks below accepts these starting values, so a load that left them
        // untouched would fail.
        ALenum format = 0;
        void* data = nullptr;
        ALsizei size = 0, frequency = 0;
        ALboolean loop = AL_TRUE;
        alutLoadWAVFile((kGame + "/snd/" + name).c_str(), &format, &data, &size, &frequency, &loop);
        EXPECT_EQ(format, AL_FORMAT_MONO16);
        EXPECT_EQ(frequency, 44100);
        // 4410 samples of 2 bytes are a tenth of a second at 44100 a second; each sound must be
        // longer.
        EXPECT_GT(size, 4410 * 2);
        EXPECT_NE(data, nullptr);
        alutUnloadWAV(format, data);
    }
}

TEST(AssetFolder, TheGamesMidiReaderReadsTheTune)
{
    std::vector<uint8_t> image = ReadBytes(kGame + "/" + kMusicFile);
    ASSERT_FALSE(image.empty());
    MidiSong song;
    ASSERT_TRUE(ParseMidiFile(image.data(), image.size(), 44100, &song));
    EXPECT_GT(song.events.size(), 1000u);
    // The length is counted in samples at the rate passed to the parser, so dividing by the same
    // 44100 gives seconds; the tune must last one to three minutes.
    double seconds = double(song.length) / 44100.0;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 180.0);
}

TEST(AssetFolder, IconsAre256WithAlphaInTheGameFolder)
{
    // The game window's icon: a 32-bit BMP, transparent in its corner, opaque in its middle.
    MY_BITMAP icon;
    ASSERT_TRUE(icon.Load((kGame + "/" + kGameIconFile).c_str()));
    EXPECT_EQ(icon.width, 256);
    EXPECT_EQ(icon.height, 256);
    ASSERT_EQ(icon.bytesPerPixel, 4);
    EXPECT_EQ(icon.GetLinePtr(0)[3], 0) << "the corner is transparent";
    EXPECT_EQ(icon.GetLinePtr(128)[128 * 4 + 3], 255) << "the middle is opaque";
    // The dialog's icon: a PNG for GTK.
    Png p = ReadPngHeader(kGame + "/" + kSetupIconFile);
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.width, 256u);
    EXPECT_EQ(p.height, 256u);
    EXPECT_EQ(p.bitDepth, 8);
    EXPECT_EQ(p.colourType, 6);  // RGBA
}

TEST(AssetFolder, HicolorIconsAtEveryInstalledSize)
{
    for (int size : {16, 32, 48, 64, 128, 256})
        for (const char* name : {"quillmoor.png", "videosetup.png"}) {
            // Size 16, for example, is looked up under icons/hicolor/16x16/apps, once for each of
            // the two names.
            std::string path = std::string(QUILL_BINARY_DIR) + "/icons/hicolor/" + std::to_string(size) + "x" +
                               std::to_string(size) + "/apps/" + name;
            SCOPED_TRACE(path);
            Png p = ReadPngHeader(path);
            ASSERT_EQ(p.error, "");
            EXPECT_EQ(p.width, uint32_t(size));
            EXPECT_EQ(p.height, uint32_t(size));
            EXPECT_EQ(p.colourType, 6);
        }
}

TEST(AssetFolder, ContactSheetIsWritten)
{
    // The sheet is written beside the game folder's build output, not among the files the game
    // loads.
    Png p = ReadPngHeader(std::string(QUILL_BINARY_DIR) + "/contact-sheet.png");
    ASSERT_EQ(p.error, "");
    EXPECT_GT(p.width, 1000u);
}
