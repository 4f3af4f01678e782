// Music.cpp -- "No 1": a calm piece in D major for flute, strings, harp, bass, oboe and a light
// kit, 36 bars in AABA-like form (intro, A, B, A', B', a plagal close). It ends on the tonic
// with the last chord held, so the game's restart after a second of silence sounds natural.
#include "Music.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace gen {
namespace {

// Composes the tune as notes timed in beats and encodes them as a Standard MIDI File in memory.
// Compose lays the sections end to end: Accompany writes the backing for a run of bars and Melody
// the solo line from the same start beat, both appending to one list. MakeTune splits that list by
// channel, converts beats to ticks and lets TrackChunk sort and delta-encode each track.
// TuneSeconds composes the same score again and adds up its tempo sections, so the reported length
// follows any change to the music.
const int kPpq = 480;
const int kBeatsPerBar = 4;

struct Note {
    int channel;
    double beat;    // start, in quarter notes from the beginning
    double length;  // in quarter notes
    int pitch;
    int velocity;
};

struct Chord {
    int bass;                // bass note (octave 2)
    int fifth;               // the bass's second note in the bar
    // Accompany reads tones 0 to 2, so a chord needs at least three.
    std::vector<int> tones;  // close voicing around middle C
};

Chord ChordNamed(const std::string& name)
{
    static const std::map<std::string, Chord> chords = {
        {"D", {38, 45, {62, 66, 69}}},    {"Bm", {47, 42, {59, 62, 66}}},   {"G", {43, 50, {59, 62, 67}}},
        {"A", {45, 52, {57, 61, 64}}},    {"Em", {40, 47, {59, 64, 67}}},   {"F#m", {42, 49, {57, 61, 66}}},
        {"D/F#", {42, 45, {57, 62, 66}}}, {"Asus", {45, 52, {57, 62, 64}}},
    };
    // An unknown name throws std::out_of_range, so a misspelt chord is not passed over silently.
    return chords.at(name);
}

int PitchOf(const std::string& name)  // "F#5" -> 78
{
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    int p = base.at(name[0]);
    size_t i = 1;
    if (name[i] == '#') {
        ++p;
        ++i;
    } else if (name[i] == 'b') {
        --p;
        ++i;
    }
    int octave = std::stoi(name.substr(i));
    // MIDI octave numbers start at -1, hence the + 1: A4 is 12 * 5 + 9 = 69.
    return 12 * (octave + 1) + p;
}

// Appends a melody written as "pitch:beats" tokens ("r" is a rest) from a start beat.
double Melody(std::vector<Note>& out, int channel, double beat, const std::string& text, int velocity)
{
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
        size_t colon = tok.find(':');
        std::string name = tok.substr(0, colon);
        double len = std::stod(tok.substr(colon + 1));
        if (name != "r") {
            int p = PitchOf(name);
            // One step louder for every two semitones above D5 (74), and softer below it. From a
            // base of 80, D6 (86) gets 86 and A4 (69) gets 78, since the division truncates
            // towards zero.
            int v = std::min(110, velocity + (p - 74) / 2);  // higher notes sing out a little
            // Sounding for 94 percent of the written length leaves a small gap, so repeated notes
            // are heard as separate.
            out.push_back(Note{channel, beat, len * 0.94, p, v});
        }
        // Rests move the position on as well. The written length is used here, so the shortening
        // above never shifts later notes.
        beat += len;
    }
    return beat;
}

// Bar-by-bar chords: one or two per bar.
const std::vector<std::vector<std::string>> kIntro = {{"D"}, {"G"}};
const std::vector<std::vector<std::string>> kA = {{"D"}, {"Bm"}, {"G"}, {"A"}, {"D"}, {"Bm"}, {"Em", "A"}, {"D"}};
const std::vector<std::vector<std::string>> kB = {{"G"}, {"A"},    {"F#m"}, {"Bm"},
                                                  {"G"}, {"D/F#"}, {"Em"},  {"Asus", "A"}};
// Unlike kB, which stops on A and leads back to the opening section, this version brings the A
// forward and closes on D.
const std::vector<std::vector<std::string>> kBEnd = {{"G"}, {"A"},    {"F#m"},     {"Bm"},
                                                     {"G"}, {"D/F#"}, {"Em", "A"}, {"D"}};
const std::vector<std::vector<std::string>> kOutro = {{"G"}, {"D"}};

// Compose moves on by a fixed number of bars and ignores the end beat Melody returns, so an
// eight-bar melody must add up to 32 beats. A wrong length would overlap the next section or leave
// a hole.
const char* kMelodyA = "A4:1 D5:1 F#5:1.5 E5:0.5  D5:1 B4:1 F#5:2  G5:1 F#5:0.5 E5:0.5 D5:1 B4:1  C#5:1 E5:1 A4:2 "
                       "A4:1 D5:1 F#5:1 A5:1  B5:1.5 A5:0.5 F#5:2  G5:1 E5:1 C#5:1 E5:1  D5:3 r:1";
const char* kMelodyA2 =
    "A4:1 D5:1 F#5:1.5 E5:0.5  D5:1 B4:1 F#5:2  G5:1 F#5:0.5 E5:0.5 D5:1 B4:1  C#5:1 E5:1 A4:2 "
    "F#5:1 A5:1 D6:1.5 C#6:0.5  B5:1 A5:0.5 F#5:0.5 D5:2  G5:1 B5:1 A5:1 G5:0.5 E5:0.5  D5:2 A4:1 r:1";
const char* kMelodyB = "B5:1.5 A5:0.5 G5:1 D5:1  E5:1 F#5:0.5 G5:0.5 A5:2  A5:1 F#5:1 C#5:1 F#5:1  D5:1.5 E5:0.5 F#5:2 "
                       "G5:1 B5:1 A5:1 G5:1  F#5:1.5 E5:0.5 D5:1 A4:1  B4:1 D5:1 G5:1 F#5:0.5 E5:0.5  E5:2 C#5:1 r:1";
const char* kMelodyB2 =
    "B5:1.5 A5:0.5 G5:1 D5:1  E5:1 F#5:0.5 G5:0.5 A5:2  A5:1 F#5:1 C#5:1 F#5:1  D5:1.5 E5:0.5 F#5:2 "
    "G5:1 B5:1 A5:1 G5:1  F#5:1.5 E5:0.5 D5:1 A4:1  G5:1 F#5:0.5 E5:0.5 E5:1 C#5:1  D5:3.5 r:0.5";
const char* kMelodyOutro = "G5:1 F#5:1 E5:2  D5:6";

// Channels count from 0. Number 9 is the General MIDI percussion channel, where pitches select
// drum sounds.
enum Channel {
    kFlute = 0,
    kStrings = 1,
    kHarp = 2,
    kBass = 3,
    kOboe = 4,
    kDrums = 9
};

// A third below in D major, for the oboe's second voice.
int ThirdBelow(int p)
{
    static const int scale[7] = {2, 4, 6, 7, 9, 11, 13};  // D E F# G A B C#, from D
    // Folds the pitch into 2 to 13 to match the table: C#5 (73) gives 13, not 1.
    int pc = ((p - 2) % 12 + 12) % 12 + 2;
    for (int i = 0; i < 7; ++i)
        if (scale[i] == pc) {
            // A third is two scale steps down. D5 (74) has index 0, so j wraps from -2 to 5 and
            // the octave drops: 74 - 2 + 11 - 12 = 71, which is B4.
            int j = i - 2;
            int octaveShift = 0;
            if (j < 0) {
                j += 7;
                octaveShift = -12;
            }
            return p - pc + scale[j] + octaveShift;
        }
    // Notes outside the scale fall back to three semitones down.
    return p - 3;
}

void Accompany(std::vector<Note>& out, double beat, const std::vector<std::vector<std::string>>& bars, bool bass,
               int drums, bool last)
{
    for (size_t b = 0; b < bars.size(); ++b) {
        const auto& names = bars[b];
        // Chords share the bar equally: one lasts 4 beats, two last 2 each. The harp and bass
        // choose their patterns by this span.
        double span = double(kBeatsPerBar) / double(names.size());
        bool finalBar = last && b + 1 == bars.size();
        for (size_t c = 0; c < names.size(); ++c) {
            Chord ch = ChordNamed(names[c]);
            double at = beat + b * kBeatsPerBar + c * span;
            // The closing chord rings for 6 beats, longer than its bar; Compose allows for this in
            // endBeat.
            double hold = finalBar ? 6.0 : span;
            for (int t : ch.tones) out.push_back(Note{kStrings, at, hold * 0.98, t, 46});
            // Harp: broken chord in eighths, rising over two octaves and turning back.
            std::vector<int> t3 = {ch.tones[0] - 12, ch.tones[1] - 12, ch.tones[2] - 12};
            // Eight eighth notes fill a whole bar and four fill half a bar, so the figure ends
            // where the next chord begins.
            std::vector<int> pattern =
                span >= 4 ? std::vector<int>{t3[0], t3[1], t3[2], t3[0] + 12, t3[1] + 12, t3[2] + 12, t3[0] + 12, t3[2]}
                          : std::vector<int>{t3[0], t3[1], t3[2], t3[1] + 12};
            if (finalBar) pattern = {t3[0], t3[1], t3[2], t3[0] + 12, t3[1] + 12, t3[2] + 12};
            for (size_t k = 0; k < pattern.size(); ++k) {
                // In the final bar every harp note stops together: the note starting at 0.5 * k
                // lasts 6 - 0.5 * k. Elsewhere each lasts a full beat and overlaps the next.
                double len = finalBar ? 6.0 - 0.5 * double(k) : 1.0;
                out.push_back(Note{kHarp, at + 0.5 * double(k), len, pattern[k], k == 0 ? 62 : 50});
            }
            if (bass) {
                if (finalBar) {
                    out.push_back(Note{kBass, at, 6.0, ch.bass, 70});
                } else if (span >= 4) {
                    // Root on beat 1, fifth on beat 3, then the root an octave up on the last
                    // eighth as a pick-up into the next bar.
                    out.push_back(Note{kBass, at, 1.9, ch.bass, 72});
                    out.push_back(Note{kBass, at + 2, 1.4, ch.fifth, 60});
                    out.push_back(Note{kBass, at + 3.5, 0.45, ch.bass + 12, 50});
                } else {
                    out.push_back(Note{kBass, at, span * 0.95, ch.bass, 70});
                }
            }
        }
        // drums is a level: 0 is silent, 1 plays kick and hi-hat, 2 adds the side stick on beats 2
        // and 4. The final bar has no kit, so the held chord rings alone.
        if (drums > 0 && !finalBar) {
            double at = beat + b * kBeatsPerBar;
            out.push_back(Note{kDrums, at, 0.25, 36, 52});
            out.push_back(Note{kDrums, at + 2, 0.25, 36, 38});
            for (int e = 0; e < 8; ++e) out.push_back(Note{kDrums, at + 0.5 * e, 0.2, 42, e % 2 ? 22 : 30});
            if (drums > 1) {
                out.push_back(Note{kDrums, at + 1, 0.25, 37, 36});
                out.push_back(Note{kDrums, at + 3, 0.25, 37, 40});
            }
        }
    }
}

struct Score {
    std::vector<Note> notes;
    std::vector<std::pair<double, int>> tempos;  // beat, beats per minute
    double endBeat = 0;
};

Score Compose()
{
    Score s;
    auto& n = s.notes;
    double beat = 0;
    // Accompany does not move beat. Each section is written from one start beat, and only then is
    // beat advanced by the section's bars.
    Accompany(n, beat, kIntro, false, 0, false);
    beat += 2 * kBeatsPerBar;
    // First time through: flute alone over the band, the kit on hi-hat and kick.
    Accompany(n, beat, kA, true, 1, false);
    Melody(n, kFlute, beat, kMelodyA, 78);
    beat += 8 * kBeatsPerBar;
    Accompany(n, beat, kB, true, 1, false);
    Melody(n, kFlute, beat, kMelodyB, 80);
    beat += 8 * kBeatsPerBar;
    // Second time: the varied A, then B with the oboe a third below and the side stick in.
    Accompany(n, beat, kA, true, 2, false);
    Melody(n, kFlute, beat, kMelodyA2, 80);
    beat += 8 * kBeatsPerBar;
    Accompany(n, beat, kBEnd, true, 2, false);
    Melody(n, kFlute, beat, kMelodyB2, 82);
    {
        // Kept in a separate list so that only the oboe notes are transposed. Their velocities
        // still follow the upper voice, because Melody set them first.
        std::vector<Note> second;
        Melody(second, kOboe, beat, kMelodyB2, 58);
        for (Note& x : second) {
            x.pitch = ThirdBelow(x.pitch);
            n.push_back(x);
        }
    }
    beat += 8 * kBeatsPerBar;
    Accompany(n, beat, kOutro, true, 0, true);
    Melody(n, kFlute, beat, kMelodyOutro, 72);
    // The outro starts after 34 bars, at beat 136. The tempo drops to 72 there and to 64 at beat
    // 140, where the last chord begins.
    s.tempos = {{0.0, 76}, {beat, 72}, {beat + 4, 64}};
    s.endBeat = beat + 4 + 6 + 1;  // the held chord, then a beat of silence
    return s;
}

struct Event {
    uint32_t tick;
    int order;  // at the same tick: note-offs first
    std::vector<uint8_t> bytes;
};

void Vlq(std::vector<uint8_t>& b, uint32_t v)
{
    // Seven bits per byte, so five bytes hold any 32-bit value. The groups come out lowest first
    // and are then written in reverse, with the high bit set on all but the last: 200 becomes 0x81
    // 0x48.
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = uint8_t(0x80 | (v & 0x7F));
    while (n) b.push_back(tmp[--n]);
}

std::vector<uint8_t> TrackChunk(std::vector<Event> ev, uint32_t endTick)
{
    // Deltas are unsigned, so an event out of tick order would wrap to a huge delay. The stable
    // sort keeps insertion order among events with equal tick and order, so the track name stays
    // first.
    std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    std::vector<uint8_t> body;
    uint32_t now = 0;
    for (const Event& e : ev) {
        Vlq(body, e.tick - now);
        now = e.tick;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // Pads the track so that it ends at endTick. If the last event lies at or past that tick, the
    // delta is 0 rather than a wrapped value.
    Vlq(body, endTick > now ? endTick - now : 0);
    body.insert(body.end(), {0xFF, 0x2F, 0x00});  // end of track
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    uint32_t len = uint32_t(body.size());
    // MIDI chunk lengths are big-endian and count only the body, without the 8 bytes of tag and
    // length.
    chunk.insert(chunk.end(), {uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len)});
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

Event Meta(uint32_t tick, uint8_t type, const std::vector<uint8_t>& data)
{
    // Order 0 puts meta events ahead of controllers and note-ons at the same tick.
    Event e{tick, 0, {0xFF, type}};
    Vlq(e.bytes, uint32_t(data.size()));
    e.bytes.insert(e.bytes.end(), data.begin(), data.end());
    return e;
}

Event Name(const std::string& text) { return Meta(0, 0x03, std::vector<uint8_t>(text.begin(), text.end())); }

// Rounds to the nearest tick: a length of 1.41 beats is 676.8 ticks and becomes 677.
uint32_t Tick(double beat) { return uint32_t(beat * kPpq + 0.5); }

struct Instrument {
    int channel;
    const char* name;
    int program;  // General MIDI, 0-based
    int volume, pan, reverb, chorus;
};
// Each row becomes one track, in this order. Notes on a channel without a row here would be left
// out of the file.
const Instrument kInstruments[] = {
    {kFlute, "Flute", 73, 100, 64, 60, 10}, {kStrings, "Strings", 49, 72, 50, 75, 30},
    {kHarp, "Harp", 46, 88, 82, 70, 0},     {kBass, "Bass", 32, 92, 64, 30, 0},
    {kOboe, "Oboe", 68, 80, 40, 60, 10},    {kDrums, "Brushes", 0, 70, 64, 40, 0},
};

}  // namespace

std::vector<uint8_t> MakeTune()
{
    Score s = Compose();
    const uint32_t endTick = Tick(s.endBeat);
    std::vector<std::vector<uint8_t>> tracks;

    std::vector<Event> conductor;
    conductor.push_back(Name("No 1"));
    conductor.push_back(Meta(0, 0x58, {4, 2, 24, 8}));  // 4/4
    conductor.push_back(Meta(0, 0x59, {2, 0}));         // D major
    for (auto& t : s.tempos) {
        // MIDI stores tempo as microseconds per quarter note in three bytes: 76 beats per minute
        // gives 789473.
        uint32_t us = uint32_t(60000000 / t.second);
        conductor.push_back(Meta(Tick(t.first), 0x51, {uint8_t(us >> 16), uint8_t(us >> 8), uint8_t(us)}));
    }
    tracks.push_back(TrackChunk(conductor, endTick));

    for (const Instrument& ins : kInstruments) {
        std::vector<Event> ev;
        ev.push_back(Name(ins.name));
        uint8_t ch = uint8_t(ins.channel);
        // The drum channel gets no program change. Order 1 places these setup events before any
        // note, as notes have order 2 and start at tick 2 or later.
        if (ins.channel != kDrums) ev.push_back(Event{0, 1, {uint8_t(0xC0 | ch), uint8_t(ins.program)}});
        ev.push_back(Event{0, 1, {uint8_t(0xB0 | ch), 7, uint8_t(ins.volume)}});
        ev.push_back(Event{0, 1, {uint8_t(0xB0 | ch), 10, uint8_t(ins.pan)}});
        ev.push_back(Event{0, 1, {uint8_t(0xB0 | ch), 91, uint8_t(ins.reverb)}});
        ev.push_back(Event{0, 1, {uint8_t(0xB0 | ch), 93, uint8_t(ins.chorus)}});
        // Notes of this channel; a pitch struck again while it sounds is released first.
        std::vector<Note> notes;
        for (const Note& n : s.notes)
            if (n.channel == ins.channel) notes.push_back(n);
        std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) { return a.beat < b.beat; });
        std::map<int, uint32_t> sounding;  // pitch -> off tick
        for (const Note& n : notes) {
            // All note-ons are shifted by the same two ticks, so the rhythm is unchanged. The room
            // this leaves lets an earlier note be released at on - 1.
            uint32_t on = Tick(n.beat) + 2;  // after any note-off at the same moment
            // The end is not shifted, so a very short note could otherwise end before it starts;
            // it lasts at least one tick.
            uint32_t off = std::max(on + 1, Tick(n.beat + n.length));
            auto it = sounding.find(n.pitch);
            // Without this, the earlier note's late release would silence the new one. If a pitch
            // due off at tick 2160 is struck again at 1922, its release moves to 1921. The tick
            // comparison picks out the release still pending among older ones of the same pitch.
            if (it != sounding.end() && it->second > on) {
                // Cut the earlier note short: find its off event and move it.
                for (Event& e : ev)
                    if (e.bytes.size() == 3 && e.bytes[0] == uint8_t(0x80 | ch) && e.bytes[1] == n.pitch &&
                        e.tick == it->second)
                        e.tick = on - 1;
            }
            ev.push_back(Event{on, 2, {uint8_t(0x90 | ch), uint8_t(n.pitch), uint8_t(n.velocity)}});
            ev.push_back(Event{off, 0, {uint8_t(0x80 | ch), uint8_t(n.pitch), 0}});
            // Recorded after any move above, so the map holds the release of the newest strike of
            // each pitch.
            sounding[n.pitch] = off;
        }
        tracks.push_back(TrackChunk(ev, endTick));
    }

    // The header holds a body length of 6 and format 1, meaning tracks that play together. The
    // track count and ticks per quarter follow, high byte first; the count includes the conductor
    // track.
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    file.push_back(uint8_t(tracks.size() >> 8));
    file.push_back(uint8_t(tracks.size()));
    file.push_back(uint8_t(kPpq >> 8));
    file.push_back(uint8_t(kPpq & 0xFF));
    for (auto& t : tracks) file.insert(file.end(), t.begin(), t.end());
    return file;
}

double TuneSeconds()
{
    Score s = Compose();
    double seconds = 0;
    for (size_t i = 0; i < s.tempos.size(); ++i) {
        double from = s.tempos[i].first;
        // Each tempo lasts until the next one starts, and the last until endBeat. The sections of
        // 136, 4 and 7 beats at 76, 72 and 64 add up to about 117.3 seconds, including the silent
        // beat at the end.
        double to = i + 1 < s.tempos.size() ? s.tempos[i + 1].first : s.endBeat;
        seconds += (to - from) * 60.0 / s.tempos[i].second;
    }
    return seconds;
}

}  // namespace gen
