// main.cpp -- the asset generator: writes every picture, sound and tune of the game's folder,
// the two program icons at their installed sizes, and a contact sheet of all pictures.
//
//   quill-assets --out DIR --font BOLD.ttf --logo-font SERIF.ttf [--label-font REGULAR.ttf]
//                [--icons DIR] [--sheet FILE.png] [--timings 1]
//
// The output is the same, byte for byte, on every run.
#include "Font.h"
#include "Image.h"
#include "Music.h"
#include "Pictures.h"
#include "Sounds.h"
#include "core/Files.h"
#include "core/GlyphSheet.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace gen;

namespace {

// Returns true only if each byte was written and the close succeeded too. fclose flushes the
// buffered rest, so a full disk may show up only there, and it is called first in the last line so
// that a short write still closes the file.
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return (std::fclose(f) == 0) && ok;
}

// Lays src over dst, scaled to w x h. The three colours are mixed by the source's alpha while dst
// keeps its own alpha.
void Blit(Image& dst, const Image& src, int x0, int y0, int w, int h)
{
    Image s = (src.width == w && src.height == h) ? src : src.Resized(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int X = x0 + x, Y = y0 + y;
            // Clipping is done pixel by pixel, so a rectangle may hang over any edge of dst,
            // negative positions included.
            if (X < 0 || Y < 0 || X >= dst.width || Y >= dst.height) continue;
            const Rgba& p = s.At(x, y);
            Rgba& d = dst.At(X, Y);
            d.r = Mix(d.r, p.r, p.a);
            d.g = Mix(d.g, p.g, p.a);
            d.b = Mix(d.b, p.b, p.a);
        }
}

// Draws a line one pixel wide just outside the rectangle, so the picture inside stays uncovered:
// with x0 = 14 and w = 256 the upright lines are columns 13 and 270. Parts beyond the image are
// dropped.
void Frame(Image& img, int x0, int y0, int w, int h, Rgba c)
{
    for (int x = x0 - 1; x <= x0 + w; ++x)
        for (int y : {y0 - 1, y0 + h})
            if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.At(x, y) = c;
    for (int y = y0 - 1; y <= y0 + h; ++y)
        for (int x : {x0 - 1, x0 + w})
            if (x >= 0 && y >= 0 && x < img.width && y < img.height) img.At(x, y) = c;
}

// Shortens the text from its end until it measures at most width pixels. If not even the first
// character fits, the result is empty.
std::string Fit(const Font& f, std::string text, int width)
{
    while (!text.empty() && f.TextWidth(text) > width) text.pop_back();
    return text;
}

// The table as the game lays it out and lights it: the 3 x 3 picture repeated over 9 x 9
// fields, under the warm main light from beyond the corner (0, 0); with the normal map, the
// per-pixel lighting of the bump path, else the plain path's light.
Image Board(const Image& table, const Image* normalMap, int size)
{
    Image out(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Position in fields, taken at the pixel's centre. Y grows upward while rows grow
            // downward: for size 256, row 0 gives Y = 8.98 and the last row Y = 0.02.
            float X = (x + 0.5f) * 9 / size, Y = 9 - (y + 0.5f) * 9 / size;
            // Dividing by 3 and keeping the fraction repeats the picture every three fields: X =
            // 4.5 gives 1.5, so 0.5, the picture's middle. The second coordinate is turned over to
            // run downward again, as the rows do.
            Rgba c = table.SampleWrap(X / 3 - std::floor(X / 3), 1 - (Y / 3 - std::floor(Y / 3)));
            // Vector from this point of the board, at height 0, to a light at (-1.5, -1.5, 4.5).
            // Its length is at least 4.5, so the divisions below never meet zero.
            float lx = -1.5f - X, ly = -1.5f - Y, lz = 4.5f;
            float l = std::sqrt(lx * lx + ly * ly + lz * lz);
            lx /= l;
            ly /= l;
            lz /= l;
            Rgba light;
            if (normalMap) {
                // The normal map repeats on every field, nine times across the board, where the
                // table picture repeats three times.
                Rgba n = normalMap->SampleWrap(X - std::floor(X), 1 - (Y - std::floor(Y)));
                // Colours hold 0..1 and a normal's parts run -1..1, so 0.5 stands for zero.
                float nx = n.r * 2 - 1, ny = n.g * 2 - 1, nz = n.b * 2 - 1;
                // A slope turned away from the light gives a negative product, which is cut to
                // zero so that it takes no light away.
                float k = std::max(0.0f, nx * lx + ny * ly + nz * lz);
                light = MakeRgb(1.0f * k, 0.85f * k, 0.75f * k);
            } else {
                // Without a normal map the surface is flat with normal (0, 0, 1), and its product
                // with the light's direction is simply lz: about 0.90 at the corner (0, 0) and
                // 0.29 at (9, 9).
                float k = lz;
                light = MakeRgb(1.0f * (0.35f + 1.0f * k), 0.92f * (0.35f + 0.8f * k), 0.78f * (0.35f + 0.4f * k));
            }
            // The plain path's light can exceed 1, about 1.25 in red near the corner (0, 0), so
            // the products are clamped.
            out.At(x, y) = MakeRgb(Clamp01(c.r * light.r), Clamp01(c.g * light.g), Clamp01(c.b * light.b));
        }
    return out;
}

}  // namespace

// Exit codes: 2 for missing options; 1 when the fonts do not open, the pictures report an error or
// anything was counted in failures; otherwise 0.
int main(int argc, char** argv)
{
    std::map<std::string, std::string> opt;
    // Options are read strictly in pairs of name and value. A last word without a partner is
    // dropped, a repeated name keeps its last value, and unknown names are ignored. Optional names
    // are tested with count before they are read with [], because [] would insert them and make
    // them look given.
    for (int i = 1; i + 1 < argc; i += 2) opt[argv[i]] = argv[i + 1];
    if (!opt.count("--out") || !opt.count("--font") || !opt.count("--logo-font")) {
        std::fprintf(stderr,
                     "usage: %s --out DIR --font BOLD.ttf --logo-font SERIF.ttf "
                     "[--label-font REGULAR.ttf] [--icons DIR] [--sheet FILE.png] [--timings 1]\n",
                     argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string out = opt["--out"];
    int failures = 0;
    // Reports a failed write and carries on, so one run names every file that could not be
    // written; the count decides the exit code at the end.
    auto check = [&](bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "quill-assets: cannot write %s\n", what.c_str());
            ++failures;
        }
    };

    Font glyphs, logo;
    if (!glyphs.Open(opt["--font"]) || !logo.Open(opt["--logo-font"])) {
        std::fprintf(stderr, "quill-assets: cannot open the fonts %s, %s\n", opt["--font"].c_str(),
                     opt["--logo-font"].c_str());
        return 1;
    }
    // The folders come before the files, since opening a file for writing does not create its
    // folder.
    check(MakeDirs(out + "/Tex") && MakeDirs(out + "/snd"), out);

    // Prints the time since the previous call. The lambda owns its copy of last, which mutable
    // lets it move on, so start stays untouched for the total at the end. Only the presence of
    // --timings counts: "--timings 0" prints as well.
    auto lap = [&, last = start](const char* what) mutable {
        auto now = std::chrono::steady_clock::now();
        if (opt.count("--timings"))
            std::printf("  %-10s %6.0f ms\n", what, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    };
    std::string pictureError;
    std::vector<Picture> pictures = MakePictures(glyphs, logo, pictureError);
    // An error here ends the run before any picture, sound or tune is written.
    if (!pictureError.empty()) {
        std::fprintf(stderr, "quill-assets: %s: %s\n", opt["--font"].c_str(), pictureError.c_str());
        return 1;
    }
    for (const Picture& p : pictures) check(WriteBmp(out + "/" + p.file, p.stored, p.alpha), p.file);

    // Every picture the game loads is one of these, under the name of the game's table.
    std::vector<const char*> wanted(std::begin(kTextureFiles), std::end(kTextureFiles));
    wanted.insert(wanted.end(), {kNormalMapFile, kPlainTableFile});
    for (const char* name : wanted) {
        // The game's table may hold slots without a file name; they need no picture.
        if (!name) continue;
        bool made = false;
        // p.file is a std::string, so this compares the text of the names and not their addresses.
        for (const Picture& p : pictures) made = made || p.file == name;
        if (!made) {
            std::fprintf(stderr, "quill-assets: no picture is drawn for %s\n", name);
            ++failures;
        }
    }
    lap("pictures");
    std::vector<Sound> sounds = MakeSounds();
    for (const Sound& s : sounds) check(WriteWav(out + "/" + s.file, s.samples, kSampleRate), s.file);

    check(WriteBytes(out + "/" + kMusicFile, MakeTune()), kMusicFile);

    lap("sounds");
    // Drawn once at 256 and used again for the two files here, for the icon folders and for the
    // contact sheet.
    const Image gameIcon = GameIcon(256), setupIcon = SetupIcon(256);
    check(WriteBmp(out + "/" + kGameIconFile, gameIcon, true), kGameIconFile);
    check(WritePng(out + "/" + kSetupIconFile, setupIcon), kSetupIconFile);
    std::map<int, std::pair<Image, Image>> icons;
    // Each size is drawn by its own call instead of being scaled down from 256. The map is filled
    // even without --icons because the contact sheet takes its small icons from it.
    for (int size : {16, 32, 48, 64, 128}) icons[size] = {GameIcon(size), SetupIcon(size)};
    icons[256] = {gameIcon, setupIcon};
    if (opt.count("--icons")) {
        for (int size : {16, 32, 48, 64, 128, 256}) {
            std::string dir =
                opt["--icons"] + "/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
            check(MakeDirs(dir), dir);
            check(WritePng(dir + "/quillmoor.png", icons[size].first), dir + "/quillmoor.png");
            check(WritePng(dir + "/videosetup.png", icons[size].second), dir + "/videosetup.png");
        }
        // The menu icon also for large screens and software centres; the dialog's icon is the
        // game's own and stops at 256.
        std::string dir = opt["--icons"] + "/hicolor/512x512/apps";
        check(MakeDirs(dir), dir);
        check(WritePng(dir + "/quillmoor.png", GameIcon(512)), dir + "/quillmoor.png");
    }

    lap("icons");
    if (opt.count("--sheet")) {
        Font label;
        // The font's size is set only once it has opened. If any of the three conditions fails,
        // the sheet is still made, without text.
        bool haveLabels = opt.count("--label-font") && label.Open(opt["--label-font"]) && label.SetPixelSize(12);
        // A cell holds a picture 256 wide with two lines of text below it, at 272 and 288, and
        // leaves a gap to its neighbours.
        const int cellW = 276, cellH = 300, cols = 6;
        struct Item {
            std::string title, what;
            Image img;
            bool fontGrid = false;
        };
        std::vector<Item> items;
        for (const Picture& p : pictures) {
            // Screen bitmaps as the overlay shows them: the stored picture mirrored back.
            Image shown = p.screenBitmap ? p.stored.MirroredLeftRight() : p.stored;
            items.push_back({p.file, p.what, shown, p.file == kTextureFiles[TEX_FONT]});
        }
        // tints, names and files are read with the same index c, so a change of order in one must
        // be made in all three.
        const Rgba tints[8] = {MakeRgb(1.0f, 0.50f, 0.25f),  MakeRgb(0.67f, 1.0f, 0.39f), MakeRgb(0.47f, 0.71f, 1.0f),
                               MakeRgb(1.0f, 0.94f, 0.0f),   MakeRgb(1.0f, 0.75f, 0.50f), MakeRgb(1.0f, 0.47f, 1.0f),
                               MakeRgb(0.78f, 0.78f, 0.78f), MakeRgb(0.78f, 0.78f, 0.78f)};
        const char* names[8] = {"ORANGE", "GREEN", "BLUE", "YELLOW", "PEACH", "PURPLE", "WHITE", "JOKER"};
        // Orange, yellow and peach share one picture and differ only by tint; the other five have
        // pictures of their own.
        const TextureSlot files[8] = {TEX_BALL, TEX_GREEN_BALL,  TEX_BLUE_BALL,  TEX_BALL,
                                      TEX_BALL, TEX_PURPLE_BALL, TEX_WHITE_BALL, TEX_JOKER_BALL};
        for (int c = 0; c < 8; ++c)
            for (const Picture& p : pictures)
                if (p.file == kTextureFiles[files[c]])
                    items.push_back({std::string(names[c]) + " ball", "seen from the camera, tinted",
                                     BallPreview(p.stored, tints[c], 256)});
        for (int c = 0; c < 8; ++c)
            for (const Picture& p : pictures)
                if (p.file == kTextureFiles[TEX_SYMBOL_ORANGE + c])
                    items.push_back({std::string(names[c]) + " ball, symbol mode", "seen from the camera, tinted",
                                     BallPreview(p.stored, tints[c], 256)});
        const Picture* table = nullptr;
        const Picture* tablex = nullptr;
        const Picture* normal = nullptr;
        for (const Picture& p : pictures) {
            if (p.file == kTextureFiles[TEX_TABLE]) table = &p;
            if (p.file == kPlainTableFile) tablex = &p;
            if (p.file == kNormalMapFile) normal = &p;
        }
        items.push_back({"board, plain", "Tablex over 9 x 9 fields", Board(tablex->stored, nullptr, 256)});
        items.push_back({"board, bump-lit", "Table x NormalMap lighting", Board(table->stored, &normal->stored, 256)});
        // The two icon items carry no image. The drawing loop knows them by their titles and takes
        // their pictures from gameIcon, setupIcon and the icons map.
        items.push_back({kGameIconFile, "game icon 256, 48, 32, 16", Image()});
        items.push_back({kSetupIconFile, "setup icon 256, 48, 32, 16", Image()});

        // Rounds up, so a last row that is only partly filled is counted: 50 items in 6 columns
        // give 55 / 6 = 9 rows.
        int rows = int((items.size() + cols - 1) / cols);
        // Below the grid, the font's sheet texel for texel, each glyph's square framed as the
        // overlay cuts it.
        const int fontY = rows * cellH + 8;
        Image sheet(cols * cellW + 8, fontY + kGlyphSheetHeight + 40, MakeRgb(0.10f, 0.11f, 0.13f));
        for (const Item& it : items)
            if (it.fontGrid) {
                const int x0 = 14;
                // Passing the image's own size makes Blit skip the scaling, which keeps the frames
                // in line with the texels.
                Blit(sheet, it.img, x0, fontY, it.img.width, it.img.height);
                // The placeholder's cell is the last one and is framed too, hence the <=.
                for (int cell = 0; cell <= kPlaceholderCell; ++cell)
                    Frame(sheet, x0 + GlyphSquareLeft(cell), fontY + GlyphSquareTop(cell), kGlyphSquareSide,
                          kGlyphSquareSide, MakeRgb(0.45f, 0.12f, 0.12f));
                if (haveLabels)
                    label.Draw(sheet, std::string(it.title) + ": the glyphs' squares as the overlay cuts them", x0,
                               fontY + kGlyphSheetHeight + 24, MakeRgb(0.95f, 0.95f, 0.95f));
            }
        for (size_t i = 0; i < items.size(); ++i) {
            // Item 7 is in column 1 of row 1: x0 = 8 + 276 + 6 = 290 and y0 = 8 + 300 + 4 = 312.
            int x0 = 8 + int(i % cols) * cellW + 6, y0 = 8 + int(i / cols) * cellH + 4;
            Item& it = items[i];
            if (it.title == kGameIconFile || it.title == kSetupIconFile) {
                bool game = it.title == kGameIconFile;
                Blit(sheet, game ? gameIcon : setupIcon, x0, y0, 160, 160);
                int x = x0;
                // The small icons stand in a row at x0, x0 + 76, x0 + 136 and x0 + 180. Each size
                // must be one of those drawn above, since [] would add an empty pair for any
                // other.
                for (int s : {64, 48, 32, 16}) {
                    const auto& pair = icons[s];
                    Blit(sheet, game ? pair.first : pair.second, x, y0 + 190, s, s);
                    x += s + 12;
                }
            } else {
                int w = 256, h = 256;
                // Pictures that are not square keep their proportions at 256 wide, but get at
                // least 16 rows: 512 x 64 becomes 256 x 32, and 1024 x 32 would come to 8 and is
                // raised to 16.
                if (it.img.width != it.img.height) h = std::max(16, 256 * it.img.height / it.img.width);
                Blit(sheet, it.img, x0, y0, w, h);
                Frame(sheet, x0, y0, w, h, MakeRgb(0.3f, 0.32f, 0.36f));
            }
            if (haveLabels) {
                label.Draw(sheet, Fit(label, it.title, 256), x0, y0 + 272, MakeRgb(0.95f, 0.95f, 0.95f));
                label.Draw(sheet, Fit(label, it.what, 256), x0, y0 + 288, MakeRgb(0.65f, 0.68f, 0.72f));
            }
        }
        check(WritePng(opt["--sheet"], sheet), opt["--sheet"]);
    }

    // Called without --sheet as well, and then shows next to no time.
    lap("sheet");
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("quill-assets: %zu pictures, %zu sounds, a %.0f s tune written to %s in %.0f ms\n", pictures.size(),
                sounds.size(), TuneSeconds(), out.c_str(), ms);
    // The summary above is printed even after failures, so a calling script must go by the exit
    // code.
    return failures ? 1 : 0;
}
