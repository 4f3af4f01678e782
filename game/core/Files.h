// Files.h -- the name of every file the game loads from its folder, by texture slot and sound
// buffer. The one table of them: the game loads from it, the asset generator names what it
// writes after it, the install rules and the tests read it.
//
// Every name is relative to the game's folder (the working directory).
#pragma once

// Texture slots in load order. Slot 11 holds one of two table pictures, chosen by the settings.
enum TextureSlot : int {
    TEX_TABLE = 0,  // table surface under the bump lighting
    TEX_SHADOW,     // ball shadow
    TEX_STAR1,      // spark of the burning ball and the trail
    TEX_STAR2,      // spark of a bursting ball
    TEX_FONT,       // the overlay's glyphs
    TEX_BALL,       // ORANGE, YELLOW and PEACH
    TEX_BLUE_BALL,
    TEX_WHITE_BALL,
    TEX_GREEN_BALL,
    TEX_PURPLE_BALL,
    TEX_JOKER_BALL,
    TEX_TABLE_BY_SETTINGS,  // the normal map with bump mapping, the plain table without
    TEX_LAUNCH,
    TEX_NEWGAME,
    TEX_NEWGAME_GRAY,
    TEX_GAMEOVER,
    TEX_GAMEOVER_GRAY,
    TEX_HISCORE,
    TEX_HISCORE_GRAY,
    TEX_UNDERLINE,
    TEX_LOGO,
    TEX_MOUSE,
    TEX_SOUND,
    TEX_SOUND_GRAY,
    TEX_SOUND_OFF,
    TEX_SOUND_OFF_GRAY,
    TEX_MUSIC,
    TEX_MUSIC_GRAY,
    TEX_MUSIC_OFF,
    TEX_MUSIC_OFF_GRAY,
    TEX_SYMBOL_ORANGE,  // the symbol mode's balls, one picture per kind in the order of COLORS
    TEX_SYMBOL_GREEN,
    TEX_SYMBOL_BLUE,
    TEX_SYMBOL_YELLOW,
    TEX_SYMBOL_PEACH,
    TEX_SYMBOL_PURPLE,
    TEX_SYMBOL_WHITE,
    TEX_SYMBOL_JOKER,
    TEX_UNDO,  // the button that takes the last move back
    TEX_UNDO_GRAY,
    TEXTURE_FILE_SLOTS  // 40: the slots loaded from files
};

// The picture of each slot; null for the slot the settings choose.
inline constexpr const char* kTextureFiles[TEXTURE_FILE_SLOTS] = {
    "Tex/Table.bmp",        "Tex/Shadow.bmp",       "Tex/Star1.bmp",       "Tex/Star2.bmp",
    "Tex/Textx.bmp",        "Tex/ball.bmp",         "Tex/blue_ball.bmp",   "Tex/white_ball.bmp",
    "Tex/green_ball.bmp",   "Tex/purple_ball.bmp",  "Tex/joker_ball.bmp",  nullptr,
    "Tex/Launch.bmp",       "Tex/NewGame.bmp",      "Tex/NewGameGray.bmp", "Tex/GameOver.bmp",
    "Tex/GameOverGray.bmp", "Tex/HiScore.bmp",      "Tex/HiScoreGray.bmp", "Tex/Underline.bmp",
    "Tex/Logo.bmp",         "Tex/Mouse.bmp",        "Tex/Sound.bmp",       "Tex/SoundGray.bmp",
    "Tex/SoundOff.bmp",     "Tex/SoundOffGray.bmp", "Tex/Music.bmp",       "Tex/MusicGray.bmp",
    "Tex/MusicOff.bmp",     "Tex/MusicOffGray.bmp", "Tex/sym_orange.bmp",  "Tex/sym_green.bmp",
    "Tex/sym_blue.bmp",     "Tex/sym_yellow.bmp",   "Tex/sym_peach.bmp",   "Tex/sym_purple.bmp",
    "Tex/sym_white.bmp",    "Tex/sym_joker.bmp",    "Tex/Undo.bmp",        "Tex/UndoGray.bmp",
};
inline constexpr const char* kNormalMapFile = "Tex/NormalMap.bmp";  // slot 11 with bump mapping
inline constexpr const char* kPlainTableFile = "Tex/Tablex.bmp";    // slot 11 without

// Sound buffers in load order.
enum SoundBuffer : int {
    SND_FIREX = 0,
    SND_EXPLOSION,
    SND_HEARTBEAT,
    SND_CHAIN,
    SND_FIRE,
    SND_REFUSED,  // a move the selected ball cannot make
    SOUND_FILES
};
inline constexpr const char* kSoundFiles[SOUND_FILES] = {
    "snd/firex.wav", "snd/Explosion.wav", "snd/heartbeat.wav", "snd/chain.wav", "snd/fire.wav", "snd/refused.wav",
};

inline constexpr const char* kMusicFile = "snd/No 1.mid";        // the tune
inline constexpr const char* kGameIconFile = "quillmoor.bmp";    // the game window's icon
inline constexpr const char* kSetupIconFile = "videosetup.png";  // the setup dialog's icon

// The player's ten best games, written by the game itself (rules/HiScoreFile).
inline constexpr const char* kHiScoreFile = "hiscore.txt";
// The game that ran when the program last ended, taken up at the next start (rules/SavedGame).
inline constexpr const char* kSavedGameFile = "savedgame.txt";
