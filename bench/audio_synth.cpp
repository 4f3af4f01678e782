// audio_synth.cpp -- what the music costs: FluidSynth synthesis of the game's tune per second of
// music on one core, and the whole player (feeding thread and OpenAL's null output) with no song,
// while a song plays, and while it plays for a resting game (made ahead in long runs). Prints
// figures; never fails. Uses the game's "snd/No 1.mid" when it has been generated, else a tune of
// chords written here.
#include "audio/MidiPlayer.h"
#include "audio/MidiPlayerDetail.h"
#include "unit/audio_fixtures.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

double ThreadCpu()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

double ProcessCpu()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// Eight bars of four-note chords on three channels with a bass: a busy General MIDI texture.
Bytes ChordTune()
{
    Bytes ev;
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xC0, 0, 0, 0xC1, 48, 0, 0xC2, 33});
    const unsigned char roots[4] = {48, 53, 55, 50};
    for (int bar = 0; bar < 32; bar++) {
        const unsigned char r = roots[bar % 4];
        const unsigned char chord[4] = {r, (unsigned char)(r + 4), (unsigned char)(r + 7), (unsigned char)(r + 12)};
        for (unsigned char k : chord)
            PutVarLen(ev, 0), ev.insert(ev.end(), {0x90, (unsigned char)(k + 12), 90, 0x91, k, 70});
        PutVarLen(ev, 0), ev.insert(ev.end(), {0x92, (unsigned char)(r - 12), 100});
        PutVarLen(ev, 1920);
        ev.insert(ev.end(), {0x92, (unsigned char)(r - 12), 0});
        for (unsigned char k : chord)
            PutVarLen(ev, 0), ev.insert(ev.end(), {0x90, (unsigned char)(k + 12), 0, 0x91, k, 0});
    }
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xFF, 0x2F, 0});
    Bytes b = MidiHeader(0, 1, 480);
    Append(b, MidiTrack(ev));
    return b;
}

}  // namespace

int main()
{
    const std::string soundfont = FindMidiSoundfont();
    const char* sf = soundfont.c_str();
    if (soundfont.empty()) {
        printf("no General MIDI soundfont found: nothing to measure\n");
        return 0;
    }
    std::string tunePath = std::string(QUILL_GAME_DIR) + "/snd/No 1.mid";
    Bytes image;
    if (FILE* f = fopen(tunePath.c_str(), "rb")) {
        unsigned char buf[65536];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) image.insert(image.end(), buf, buf + n);
        fclose(f);
    }
    MidiSong song;
    if (image.empty() || !ParseMidiFile(image.data(), image.size(), 44100, &song)) {
        tunePath = "a tune of chords (the game's tune is not generated)";
        image = ChordTune();
        ParseMidiFile(image.data(), image.size(), 44100, &song);
    }
    printf("tune: %s, %zu events, %.1f s\n", tunePath.c_str(), song.events.size(), song.length / 44100.0);

    // Synthesis alone, on this thread, as the player's feeding thread does it.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; level++) fluid_set_log_function(level, nullptr, nullptr);
    fluid_settings_t* settings = NewMidiSettings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    const auto t0 = std::chrono::steady_clock::now();
    fluid_synth_sfload(synth, sf, 1);
    const double loadMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    printf("soundfont %s loaded in %.0f ms\n", sf, loadMs);

    MidiPlayback pb;
    pb.song = &song;
    std::vector<short> block(1024 * 2);
    int peakVoices = 0;
    const double c0 = ThreadCpu();
    while (!MidiSongEnded(synth, pb, 44100)) {
        RenderMidi(synth, pb, block.data(), 1024);
        peakVoices = std::max(peakVoices, fluid_synth_get_active_voice_count(synth));
    }
    const double cpu = ThreadCpu() - c0;
    const double musicSeconds = pb.frame / 44100.0;
    printf("synthesis: %.2f s of music in %.3f s of CPU: %.2f ms per second of music (%.2f %% of one core), "
           "up to %d voices\n",
           musicSeconds, cpu, 1000 * cpu / musicSeconds, 100 * cpu / musicSeconds, peakVoices);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);

    // The whole player on OpenAL Soft's null output, paced in real time.
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (!Qmidi_Dmusic_Init()) {
        printf("player: could not start on the null output\n");
        return 0;
    }
    char path[] = "/tmp/quill-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || !WriteFile(path, image)) return 0;
    const int h = Qmidi_Dmusic_Load_MIDI(path);
    unlink(path);
    // The thread loads the soundfont before its first block: a song that has begun to sound says
    // it is done, and the idle figure is taken after it, with the song stopped again.
    Qmidi_Dmusic_Play(h);
    for (int i = 0; i < 1000 && QmidiSongFrame() <= 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Qmidi_Dmusic_Stop(h);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    auto share = [](double seconds) {  // of one core, over the next seconds
        const double cpu0 = ProcessCpu();
        const auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        return (ProcessCpu() - cpu0) / wall;
    };
    const double idle = share(2);
    Qmidi_Dmusic_Play(h);
    const double playing = share(5);
    Qmidi_Dmusic_Rest(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // taken at the thread's next wake
    const double resting = share(5);
    Qmidi_Dmusic_Rest(0);
    long long wakes = 0, blocks = 0, dry = 0;
    QmidiFeederCounts(&wakes, &blocks, &dry);
    printf("player: %.2f %% of one core while playing (synthesis, feeding, OpenAL mixing), %.2f %% while playing "
           "for a resting game, %.2f %% with no song; the output ran dry %lld times\n",
           100 * playing, 100 * resting, 100 * idle, dry);
    return 0;
}
