// The game's folder after the build: exactly the files the game and the setup tool load, each
// accepted by the game's own readers, and the icons at their sizes.
#include "assets_files.h"

#include "audio/MidiFile.h"
#include "audio/WavReader.h"
#include "render/Bitmap.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <cstdlib>
#include <set>
#include <string>

using namespace assets_test;

namespace {

const std::string kGame = QUILL_GAME_DIR;

const std::set<std::string> kPictures = {
    "Table.bmp", "Shadow.bmp", "Star1.bmp", "Star2.bmp", "Textx.bmp", "ball.bmp", "blue_ball.bmp",
    "white_ball.bmp", "green_ball.bmp", "purple_ball.bmp", "joker_ball.bmp", "NormalMap.bmp",
    "Tablex.bmp", "Launch.bmp", "NewGame.bmp", "NewGameGray.bmp", "GameOver.bmp", "GameOverGray.bmp",
    "HiScore.bmp", "HiScoreGray.bmp", "Underline.bmp", "Logo.bmp", "Mouse.bmp", "Sound.bmp",
    "SoundGray.bmp", "SoundOff.bmp", "SoundOffGray.bmp", "Music.bmp", "MusicGray.bmp", "MusicOff.bmp",
    "MusicOffGray.bmp"};
const std::set<std::string> kSounds = {"firex.wav", "Explosion.wav", "heartbeat.wav", "chain.wav", "fire.wav", "No 1.mid"};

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

} // namespace

TEST(AssetFolder, TexHoldsExactlyTheGamesPictures)
{
    EXPECT_EQ(List(kGame + "/Tex"), kPictures);
}

TEST(AssetFolder, SndHoldsExactlyTheGamesSoundsAndTune)
{
    EXPECT_EQ(List(kGame + "/snd"), kSounds);
}

TEST(AssetFolder, TheGamesBitmapReaderLoadsEveryPicture)
{
    for (const std::string& name : kPictures) {
        SCOPED_TRACE(name);
        MY_BITMAP bmp;
        ASSERT_TRUE(bmp.Load((kGame + "/Tex/" + name).c_str()));
        EXPECT_GT(bmp.width, 0);
        EXPECT_EQ(bmp.bytesPerPixel, 3);
    }
}

TEST(AssetFolder, TheGamesWavReaderLoadsEverySoundAsMono16)
{
    for (const std::string& name : kSounds) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".wav") continue;
        SCOPED_TRACE(name);
        ALenum format = 0;
        void* data = nullptr;
        ALsizei size = 0, frequency = 0;
        ALboolean loop = AL_TRUE;
        alutLoadWAVFile((kGame + "/snd/" + name).c_str(), &format, &data, &size, &frequency, &loop);
        EXPECT_EQ(format, AL_FORMAT_MONO16);
        EXPECT_EQ(frequency, 44100);
        EXPECT_GT(size, 4410 * 2);
        EXPECT_NE(data, nullptr);
        alutUnloadWAV(format, data);
    }
}

TEST(AssetFolder, TheGamesMidiReaderReadsTheTune)
{
    std::vector<uint8_t> image = ReadBytes(kGame + "/snd/No 1.mid");
    ASSERT_FALSE(image.empty());
    MidiSong song;
    ASSERT_TRUE(ParseMidiFile(image.data(), image.size(), 44100, &song));
    EXPECT_GT(song.events.size(), 1000u);
    double seconds = double(song.length) / 44100.0;
    EXPECT_GE(seconds, 60.0);
    EXPECT_LE(seconds, 180.0);
}

TEST(AssetFolder, IconsAre256RgbaPngsInTheGameFolder)
{
    for (const char* name : {"quillmoor.png", "videosetup.png"}) {
        SCOPED_TRACE(name);
        Png p = ReadPngHeader(kGame + "/" + name);
        ASSERT_EQ(p.error, "");
        EXPECT_EQ(p.width, 256u);
        EXPECT_EQ(p.height, 256u);
        EXPECT_EQ(p.bitDepth, 8);
        EXPECT_EQ(p.colourType, 6); // RGBA
    }
}

TEST(AssetFolder, HicolorIconsAtEveryInstalledSize)
{
    for (int size : {16, 32, 48, 64, 128, 256})
        for (const char* name : {"quillmoor.png", "videosetup.png"}) {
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
    Png p = ReadPngHeader(std::string(QUILL_BINARY_DIR) + "/contact-sheet.png");
    ASSERT_EQ(p.error, "");
    EXPECT_GT(p.width, 1000u);
}
