// MidiPlayer.cpp -- the MIDI player: one FluidSynth synthesizer with the soundfont loaded once, the
// loaded songs, the sequencer, and a feeding thread that streams the synthesis into an OpenAL
// source on the player's own device and context.
//
// The game is single-threaded; the feeding thread belongs to the player alone. It makes its
// context current for itself only (ALC_EXT_thread_local_context), so the sound effects' current
// context and their listener gain never touch the music. The synthesizer and the sequencer belong
// to the feeding thread: it loads the soundfont, sends the events and synthesizes without any
// lock. The player's lock guards only the game's requests and the songs' list; the game's calls
// and the thread hold it for a few assignments, so Play, Stop and Status never wait for synthesis.
// While no song sounds the thread sleeps until the next request, the device paused; while one
// plays it wakes when the oldest queued buffer has played out. While the game rests (nobody can
// see it) the music sounds on, made about a second ahead in runs: the thread wakes about once a
// second instead of some forty times, and the cost of a cold start (caches, the scheduler) is
// paid once a run.
#include "audio/MidiPlayer.h"
#include "core/Text.h"

#include "audio/DefaultDevice.h"
#include "audio/MidiPlayerDetail.h"
#include "platform/Platform.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// After the soundfont FluidSynth's own default setting names (MidiSoundfontCandidates).
const char* const midiSoundfontPaths[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/FluidR3_GM.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
    "/usr/share/soundfonts/default.sf2",
    nullptr,
};

namespace {

const int sampleRate = 44100;
const int blockFrames = 1024;  // one streamed buffer: about 23 ms
const int nBlocks = 4;         // queued ahead: about 93 ms of latency
const int restBlocks = 48;     // queued ahead while the game rests: about 1.1 s, made in one run
// A run of blocks stops after this long, so that a dense stretch of a song (each block may take
// nearly as long to make as it lasts) never lets the few blocks still queued play out meanwhile.
const auto runBudget = std::chrono::microseconds(2 * 1000000LL * blockFrames / sampleRate);

// The music's device mixes one stereo stream at the synthesis rate: nothing is resampled, no
// sources or effect sends are kept that the music never uses, and there is no output limiter. The
// limiter acts only on a mix that reaches full scale, which the tune stays far below (the music's
// test checks), so it changed nothing but the output's delay, at the cost of half the mixing of
// every update.
const ALCint musicDeviceAttributes[] = {ALC_FREQUENCY,
                                        sampleRate,
                                        ALC_MONO_SOURCES,
                                        0,
                                        ALC_STEREO_SOURCES,
                                        1,
                                        ALC_MAX_AUXILIARY_SENDS,
                                        0,
                                        ALC_OUTPUT_LIMITER_SOFT,
                                        ALC_FALSE,
                                        0};

struct Player {
    std::mutex lock;  // guards the fields up to `wake`; held only for a few assignments
    bool ready = false;
    std::vector<std::unique_ptr<MidiSong>> songs;  // index = handle; a song is never freed while ready
    int current = -1;                              // the song sounding (or about to), -1 for none
    bool restart = false;       // Play: the thread resets the synthesizer and starts `current` at frame 0
    bool cut = false;           // Stop, or Play over another song: the thread silences every voice
    bool soundless = false;     // the soundfont failed to load on the thread: no song can sound
    bool resting = false;       // the game rests: the thread makes the music further ahead
    bool outputPaused = false;  // the thread paused the device while nothing streams
    uint64_t request = 0;       // counts Play and Stop, so the thread never ends a newer song than its own
    long long songFrame = -1;   // the sounding song's frames synthesized so far, published by the thread
    bool quit = false;
    std::condition_variable wake;              // a request, or quit
    long long wakes = 0, blocks = 0, dry = 0;  // the thread's passes, the blocks it made and the
                                               // times the output ran dry, for tests and benchmarks

    // Set up by QmidiInitOn, then owned by the feeding thread until it ends.
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::string soundfont;  // loaded by the thread before its first block
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    ALuint buffers[restBlocks] = {};
    PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;  // null where the device cannot pause
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;

    std::thread feeder;
};

Player player;

// The process's end releases the player; the game itself never shuts it down.
struct PlayerAtExit {
    ~PlayerAtExit() { QmidiShutdown(); }
} playerAtExit;

// What the feeding thread keeps of its own between blocks.
struct Feeder {
    MidiPlayback pb;
    bool sounding = false;     // a song is being sequenced
    bool voicesLeft = false;   // the synthesizer may still ring (a tail after the song)
    bool streaming = false;    // the source plays the queued buffers
    uint64_t request = 0;      // the request the sequenced song came from
    ALuint spare[restBlocks];  // the buffers not queued, `spares` of them
    int spares = 0;
    short block[blockFrames * 2];
};

// One block of music: advance the song, end it, or let its tail ring.
void RenderBlock(Feeder& f)
{
    fluid_synth_t* synth = player.synth;
    if (f.sounding) {
        RenderMidi(synth, f.pb, f.block, blockFrames);
        f.voicesLeft = true;
        if (MidiSongEnded(synth, f.pb, sampleRate)) {
            f.sounding = false;
            std::lock_guard<std::mutex> hold(player.lock);
            if (player.request == f.request) {  // nothing newer asked for in the meantime
                player.current = -1;
                player.songFrame = -1;
            }
        } else {
            std::lock_guard<std::mutex> hold(player.lock);
            if (player.request == f.request) player.songFrame = (long long)f.pb.frame;
        }
    } else if (f.voicesLeft) {
        fluid_synth_write_s16(synth, blockFrames, f.block, 0, 2, f.block, 1, 2);
        f.voicesLeft = fluid_synth_get_active_voice_count(synth) > 0;
    } else {
        for (short& v : f.block) v = 0;
    }
}

// The game's latest requests, taken under the lock and carried out on the synthesizer after it.
void TakeRequests(Feeder& f, bool cut, bool restart, const MidiSong* song, uint64_t request)
{
    if (cut) {
        fluid_synth_all_sounds_off(player.synth, -1);
        f.sounding = false;
        f.voicesLeft = false;
    }
    if (restart && song) {
        fluid_synth_system_reset(player.synth);  // programs, controllers and voices as at power-on
        f.pb = MidiPlayback{};
        f.pb.song = song;
        f.sounding = true;
        f.request = request;
    }
}

void Refill(Feeder& f, ALuint b)
{
    RenderBlock(f);
    {
        std::lock_guard<std::mutex> hold(player.lock);
        player.blocks++;
    }
    alBufferData(b, AL_FORMAT_STEREO16, f.block, sizeof f.block, sampleRate);
    alSourceQueueBuffers(player.source, 1, &b);
}

// Queues new blocks until `ahead` wait to be played, within one run's budget. Once the music is
// silence for good nothing more is made: what is queued plays out and the stream stops.
void FillQueue(Feeder& f, int ahead)
{
    ALint queued = 0, processed = 0;
    alGetSourcei(player.source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(player.source, AL_BUFFERS_PROCESSED, &processed);
    const auto start = std::chrono::steady_clock::now();
    for (int waiting = queued - processed; waiting < ahead && f.spares > 0 && (f.sounding || f.voicesLeft); waiting++) {
        Refill(f, f.spare[--f.spares]);
        if (std::chrono::steady_clock::now() - start > runBudget) break;
    }
}

// Takes back the buffers that have played.
void Unqueue(Feeder& f)
{
    ALint processed = 0;
    alGetSourcei(player.source, AL_BUFFERS_PROCESSED, &processed);
    if (processed <= 0) return;
    alSourceUnqueueBuffers(player.source, processed, f.spare + f.spares);
    f.spares += processed;
}

// While nothing streams the device mixes nothing: the thread pauses it before it sleeps without a
// stream, and resumes it before a stream starts (a loopback device refuses, and mixes on).
void PauseOutput()
{
    {
        std::lock_guard<std::mutex> hold(player.lock);
        if (player.outputPaused || !player.pauseDevice) return;
    }
    alcGetError(player.device);
    player.pauseDevice(player.device);
    const bool paused = alcGetError(player.device) == ALC_NO_ERROR;
    std::lock_guard<std::mutex> hold(player.lock);
    player.outputPaused = paused;
    if (!paused) player.pauseDevice = nullptr;  // it never will
}

void ResumeOutput()
{
    {
        std::lock_guard<std::mutex> hold(player.lock);
        if (!player.outputPaused) return;
        player.outputPaused = false;
    }
    player.resumeDevice(player.device);
}

// Stops the stream at once and takes every buffer back.
void StopStream(Feeder& f)
{
    alSourceStop(player.source);
    alSourcei(player.source, AL_BUFFER, 0);  // unqueues every buffer
    for (int i = 0; i < restBlocks; i++) f.spare[i] = player.buffers[i];
    f.spares = restBlocks;
    f.streaming = false;
}

void Feed()
{
    pthread_setname_np(pthread_self(), "quill-music");  // for profilers and the benchmarks
    player.setThreadContext(player.context);
    const bool loaded = fluid_synth_sfload(player.synth, player.soundfont.c_str(), 1) != FLUID_FAILED;
    {
        std::lock_guard<std::mutex> hold(player.lock);
        if (!loaded) {
            player.soundless = true;
            player.current = -1;
            player.restart = player.cut = false;
        }
    }
    static Feeder f;
    f = Feeder{};
    for (int i = 0; i < restBlocks; i++) f.spare[i] = player.buffers[i];
    f.spares = restBlocks;
    while (loaded) {
        bool cut, restart, resting;
        const MidiSong* song = nullptr;
        uint64_t request;
        if (!f.streaming && !f.sounding && !f.voicesLeft) PauseOutput();
        {
            std::unique_lock<std::mutex> hold(player.lock);
            // Nothing to sound: sleep until the game asks for something.
            player.wake.wait(hold, [&] {
                return player.quit || player.cut || player.restart || f.sounding || f.voicesLeft || f.streaming;
            });
            if (player.quit) break;
            player.wakes++;
            cut = player.cut;
            restart = player.restart;
            if (restart) song = player.songs[player.current].get();
            request = player.request;
            resting = player.resting;
            player.cut = player.restart = false;
            if (restart) player.songFrame = 0;
        }
        TakeRequests(f, cut, restart, song, request);
        // A request is heard at once, not after the music already queued (a second of it while
        // the game rests).
        if (cut && f.streaming) StopStream(f);

        const int ahead = resting ? restBlocks : nBlocks;
        if (!f.streaming) {
            if (!f.sounding && !f.voicesLeft) continue;
            ResumeOutput();
            FillQueue(f, ahead);
            alSourcePlay(player.source);
            f.streaming = true;
        } else {
            Unqueue(f);
            FillQueue(f, ahead);
        }
        const bool silent = !f.sounding && !f.voicesLeft;  // silence from here on
        ALint state = AL_PLAYING;
        alGetSourcei(player.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && !silent) {  // the output ran dry: carry on
            alSourcePlay(player.source);
            std::lock_guard<std::mutex> hold(player.lock);
            player.dry++;
        }

        ALint queued = 0, processed = 0, offset = 0;
        alGetSourcei(player.source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(player.source, AL_BUFFERS_PROCESSED, &processed);
        alGetSourcei(player.source, AL_SAMPLE_OFFSET, &offset);  // from the start of the first queued buffer
        // Silence once the queue has played out: stop streaming and sleep until a request.
        if (silent && queued == processed) {
            StopStream(f);
            continue;
        }
        // Sleep until the queue is down to nBlocks - 1 waiting (the oldest of a short queue has
        // played out), or for silence until all of it has, or until a request comes. A run cut
        // short by its budget goes on at once.
        const int playOut = silent ? queued : queued - (nBlocks - 1);
        const long long left = std::max(0LL, (long long)playOut * blockFrames - offset);
        auto due = std::chrono::microseconds(1000 + 1000000LL * left / sampleRate);
        std::unique_lock<std::mutex> hold(player.lock);
        player.wake.wait_for(hold, due, [] { return player.quit || player.cut || player.restart; });
    }
    if (player.source) {
        alSourceStop(player.source);
        alSourcei(player.source, AL_BUFFER, 0);
    }
    player.setThreadContext(nullptr);
}

// Undoes whatever QmidiInitOn managed to set up. Call without the lock, the feeder stopped.
void Release()
{
    if (player.context) {
        player.setThreadContext(player.context);
        if (player.source) {
            alSourceStop(player.source);
            alDeleteSources(1, &player.source);
        }
        for (ALuint& b : player.buffers)
            if (b) alDeleteBuffers(1, &b);
        player.setThreadContext(nullptr);
        alcDestroyContext(player.context);
    }
    if (player.device) alcCloseDevice(player.device);
    if (player.synth) delete_fluid_synth(player.synth);
    if (player.settings) delete_fluid_settings(player.settings);
    player.source = 0;
    for (ALuint& b : player.buffers) b = 0;
    player.context = nullptr;
    player.device = nullptr;
    player.synth = nullptr;
    player.settings = nullptr;
    player.songs.clear();
    player.current = -1;
    player.restart = player.cut = player.soundless = player.resting = player.outputPaused = false;
    player.pauseDevice = nullptr;
    player.resumeDevice = nullptr;
    player.songFrame = -1;
}

// The whole of a regular file of at most kMaxMidiFileBytes; a FIFO or a device is refused
// without waiting for it.
bool ReadWholeFile(const char* fileName, std::vector<unsigned char>& bytes, const char** why)
{
    uint64_t size = 0;
    FILE* f = PlatformOpenRegularFile(fileName, kMaxMidiFileBytes, &size, why);
    if (!f) return false;
    bool ok = size > 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    fclose(f);
    if (!ok) *why = size > 0 ? N_("it cannot be read to its end") : N_("empty");
    return ok;
}

bool ValidHandle(int handle) { return player.ready && handle >= 0 && size_t(handle) < player.songs.size(); }

// A SoundFont 2 file begins "RIFF", a size, "sfbk". The loading itself happens on the feeding
// thread; this is what can be told at once.
bool LooksLikeSoundfont(const char* file)
{
    FILE* f = PlatformOpenRegularFile(file, UINT64_MAX, nullptr);  // FluidSynth reads it whole later
    if (!f) return false;
    unsigned char head[12] = {};
    const bool ok = fread(head, 1, sizeof head, f) == sizeof head && memcmp(head, "RIFF", 4) == 0 &&
                    memcmp(head + 8, "sfbk", 4) == 0;
    fclose(f);
    return ok;
}

void SendEvent(fluid_synth_t* synth, const MidiEvent& e)
{
    const int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
    case 0x80: fluid_synth_noteoff(synth, ch, e.data1); break;
    case 0x90: fluid_synth_noteon(synth, ch, e.data1, e.data2); break;
    case 0xA0: fluid_synth_key_pressure(synth, ch, e.data1, e.data2); break;
    case 0xB0: fluid_synth_cc(synth, ch, e.data1, e.data2); break;
    case 0xC0: fluid_synth_program_change(synth, ch, e.data1); break;
    case 0xD0: fluid_synth_channel_pressure(synth, ch, e.data1); break;
    case 0xE0: fluid_synth_pitch_bend(synth, ch, (e.data2 << 7) | e.data1); break;
    }
}

}  // namespace

std::vector<std::string> MidiSoundfontCandidates()
{
    std::vector<std::string> candidates;
    // Where the distribution's FluidSynth points by default (Debian: its default-GM alternative),
    // as the library's build set it; new settings hold nothing but the defaults.
    if (fluid_settings_t* settings = new_fluid_settings()) {
        char* named = nullptr;
        if (fluid_settings_dupstr(settings, "synth.default-soundfont", &named) == FLUID_OK && named && *named)
            candidates.push_back(named);
        fluid_free(named);
        delete_fluid_settings(settings);
    }
    for (int i = 0; midiSoundfontPaths[i]; i++) candidates.push_back(midiSoundfontPaths[i]);
    return candidates;
}

std::string FirstMidiSoundfont(const std::vector<std::string>& candidates)
{
    for (const std::string& file : candidates)
        if (!file.empty() && LooksLikeSoundfont(file.c_str())) return file;
    return std::string();
}

std::string FindMidiSoundfont() { return FirstMidiSoundfont(MidiSoundfontCandidates()); }

void RenderMidi(fluid_synth_t* synth, MidiPlayback& pb, short* out, int frames, size_t maxEvents)
{
    const std::vector<MidiEvent>& ev = pb.song->events;
    size_t sent = 0;
    int done = 0;
    while (done < frames) {
        // Send the events due now; past the block's share the song's clock waits for the rest.
        while (pb.next < ev.size() && ev[pb.next].frame <= pb.frame) {
            if (sent == maxEvents) {
                short* at = out + 2 * done;
                fluid_synth_write_s16(synth, frames - done, at, 0, 2, at, 1, 2);
                return;
            }
            SendEvent(synth, ev[pb.next++]);
            sent++;
        }
        // Synthesize up to the next event inside this block.
        int upTo = frames;
        if (pb.next < ev.size() && ev[pb.next].frame < pb.frame + uint64_t(frames - done))
            upTo = done + int(ev[pb.next].frame - pb.frame);
        short* at = out + 2 * done;
        fluid_synth_write_s16(synth, upTo - done, at, 0, 2, at, 1, 2);
        pb.frame += uint64_t(upTo - done);
        done = upTo;
    }
    // Events due exactly at the block's end go out now, as before the next block.
    while (sent < maxEvents && pb.next < ev.size() && ev[pb.next].frame <= pb.frame) {
        SendEvent(synth, ev[pb.next++]);
        sent++;
    }
}

bool MidiSongEnded(fluid_synth_t* synth, MidiPlayback& pb, int rate)
{
    if (!pb.released) {
        if (pb.next < pb.song->events.size() || pb.frame < pb.song->length) return false;
        // The last event has played: let every held note go, pedals included.
        for (int ch = 0; ch < fluid_synth_count_midi_channels(synth); ch++) {
            fluid_synth_cc(synth, ch, 64, 0);
            fluid_synth_cc(synth, ch, 66, 0);
        }
        fluid_synth_all_notes_off(synth, -1);
        pb.released = true;
        pb.releasedAt = pb.frame;
    }
    if (fluid_synth_get_active_voice_count(synth) == 0) return true;
    if (pb.frame - pb.releasedAt >= uint64_t(3 * rate)) {
        fluid_synth_all_sounds_off(synth, -1);
        return true;
    }
    return false;
}

fluid_settings_t* NewMidiSettings()
{
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings) return nullptr;
    fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);  // only the feeding thread calls it
    fluid_settings_setnum(settings, "synth.gain", 0.5);          // above the quiet default of 0.2, clear of clipping
    // Only the instruments a song selects are read from the soundfont, when it selects them: the
    // tune needs a few of its presets, not all 6 MB of samples (nor the thread team that reading
    // them all takes).
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    return settings;
}

int QmidiInitOn(ALCdevice* device, const ALCint* attrs, const char* soundfont)
{
    std::lock_guard<std::mutex> hold(player.lock);
    if (player.ready) {
        if (device) alcCloseDevice(device);
        return 1;
    }
    // The player says nothing: FluidSynth's messages are switched off.
    for (int level = FLUID_PANIC; level <= FLUID_DBG; level++) fluid_set_log_function(level, nullptr, nullptr);

    player.device = device;
    bool ok = device && soundfont && LooksLikeSoundfont(soundfont) &&
              alcIsExtensionPresent(device, "ALC_EXT_thread_local_context");
    if (ok) {
        player.setThreadContext =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(device, "alcSetThreadContext"));
        player.context = alcCreateContext(device, attrs);
        ok = player.setThreadContext && player.context;
        if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
            player.pauseDevice =
                reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
            player.resumeDevice =
                reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(device, "alcDeviceResumeSOFT"));
            if (!player.resumeDevice) player.pauseDevice = nullptr;
        }
    }
    if (ok) {
        player.setThreadContext(player.context);
        alGetError();
        alGenSources(1, &player.source);
        alGenBuffers(restBlocks, player.buffers);
        if (alGetError() == AL_NO_ERROR) {
            alSourcei(player.source, AL_SOURCE_RELATIVE, AL_TRUE);  // music is not placed in the scene
            alSourcef(player.source, AL_ROLLOFF_FACTOR, 0.0f);
        } else {
            player.source = 0;
            for (ALuint& b : player.buffers) b = 0;
            ok = false;
        }
        player.setThreadContext(nullptr);
    }
    if (ok) {
        player.settings = NewMidiSettings();
        ok = player.settings != nullptr;
    }
    if (ok) {
        player.synth = new_fluid_synth(player.settings);
        ok = player.synth != nullptr;
    }
    if (!ok) {
        Release();
        return 0;
    }
    // The soundfont (some 70 ms of loading) is the thread's first work: the game's start-up goes
    // on meanwhile, and a song played before it is ready starts as soon as it is.
    player.soundfont = soundfont;
    player.ready = true;
    player.quit = false;
    player.feeder = std::thread(Feed);
    return 1;
}

void QmidiShutdown()
{
    if (player.feeder.joinable()) {
        {
            std::lock_guard<std::mutex> hold(player.lock);
            player.quit = true;
        }
        player.wake.notify_all();
        player.feeder.join();
    }
    std::lock_guard<std::mutex> hold(player.lock);
    player.ready = false;
    player.quit = false;
    Release();
}

long long QmidiSongFrame()
{
    std::lock_guard<std::mutex> hold(player.lock);
    if (!player.ready || player.current < 0) return -1;
    return player.restart ? 0 : player.songFrame;
}

void QmidiFeederCounts(long long* wakes, long long* blocks, long long* dry)
{
    std::lock_guard<std::mutex> hold(player.lock);
    if (wakes) *wakes = player.wakes;
    if (blocks) *blocks = player.blocks;
    if (dry) *dry = player.dry;
}

bool QmidiResting()
{
    std::lock_guard<std::mutex> hold(player.lock);
    return player.resting;
}

bool QmidiOutputPaused()
{
    std::lock_guard<std::mutex> hold(player.lock);
    return player.outputPaused;
}

int Qmidi_Dmusic_Init()
{
    const std::string soundfont = FindMidiSoundfont();
    if (soundfont.empty()) {
        SaySoundIsOff(
            N_("no General MIDI soundfont was found (Debian's timgm6mb-soundfont); the game plays without music"));
        return 0;
    }
    return QmidiInitOn(OpenDefaultSoundDevice(), musicDeviceAttributes, soundfont.c_str());
}

int Qmidi_Dmusic_Load_MIDI(const char* fileName)
{
    std::vector<unsigned char> bytes;
    {
        std::lock_guard<std::mutex> hold(player.lock);
        if (!player.ready || !fileName) return -1;
    }
    const char* why = nullptr;
    if (!ReadWholeFile(fileName, bytes, &why)) {
        PlatformSayRefused(fileName, why);
        return -1;
    }
    std::unique_ptr<MidiSong> song(new MidiSong);
    if (!ParseMidiFile(bytes.data(), bytes.size(), sampleRate, song.get())) {
        PlatformSayRefused(fileName, N_("not a Standard MIDI File the player can play"));
        return -1;
    }
    std::lock_guard<std::mutex> hold(player.lock);
    if (!player.ready) return -1;
    player.songs.push_back(std::move(song));
    return int(player.songs.size() - 1);
}

int Qmidi_Dmusic_Play(int handle)
{
    {
        std::lock_guard<std::mutex> hold(player.lock);
        if (!ValidHandle(handle) || player.soundless) return 0;
        if (player.current >= 0) player.cut = true;  // only one song sounds at a time
        player.current = handle;
        player.restart = true;
        player.songFrame = 0;
        player.request++;
    }
    player.wake.notify_one();
    return 1;
}

int Qmidi_Dmusic_Stop(int handle)
{
    {
        std::lock_guard<std::mutex> hold(player.lock);
        if (!ValidHandle(handle)) return 0;
        if (player.current != handle) return 1;
        player.current = -1;
        player.restart = false;
        player.cut = true;
        player.songFrame = -1;
        player.request++;
    }
    player.wake.notify_one();
    return 1;
}

int Qmidi_Dmusic_Status_MIDI(int handle)
{
    std::lock_guard<std::mutex> hold(player.lock);
    if (!ValidHandle(handle)) return 0;
    return player.current == handle ? 2 : 3;
}

void Qmidi_Dmusic_Rest(int resting)
{
    std::lock_guard<std::mutex> hold(player.lock);
    if (player.ready) player.resting = resting != 0;  // taken at the thread's next wake
}
