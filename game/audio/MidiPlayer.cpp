// MidiPlayer.cpp -- the MIDI player: one FluidSynth synthesizer with the soundfont loaded once, the
// loaded songs, the sequencer, and a feeding thread that streams the synthesis into an OpenAL
// source on the player's own device and context.
//
// The game is single-threaded; the feeding thread belongs to the player alone. It makes its
// context current for itself only (ALC_EXT_thread_local_context), so the sound effects' current
// context and their listener gain never touch the music. Every synthesizer call happens with the
// player's lock held; the game's calls only change the song state under that lock and return.
#include "audio/MidiPlayer.h"

#include "audio/MidiPlayerDetail.h"
#include "platform/Platform.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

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

struct Player {
    std::mutex lock;  // guards everything below but the thread handle and the quit flag
    bool ready = false;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::vector<std::unique_ptr<MidiSong>> songs;  // index = handle
    int current = -1;                              // the song sounding, -1 for none
    bool restart = false;                          // Play: reset the synthesizer and start at frame 0 on the next block
    bool cut = false;                              // Stop: silence every voice on the next block
    bool voicesLeft = false;                       // the synthesizer may still ring (a tail after the song)
    MidiPlayback pb;

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    ALuint buffers[nBlocks] = {};
    PFNALCSETTHREADCONTEXTPROC setThreadContext = nullptr;

    std::thread feeder;
    std::atomic<bool> quit{false};
    std::condition_variable wake;
};

Player player;

// The process's end releases the player; the game itself never shuts it down.
struct PlayerAtExit {
    ~PlayerAtExit() { QmidiShutdown(); }
} playerAtExit;

void Silence(short* out, int frames)
{
    for (int i = 0; i < frames * 2; i++) out[i] = 0;
}

// One block of music under the lock: apply the game's requests, advance the song, end it.
void RenderBlock(short* out)
{
    std::lock_guard<std::mutex> hold(player.lock);
    fluid_synth_t* synth = player.synth;
    if (player.cut) {
        fluid_synth_all_sounds_off(synth, -1);
        player.cut = false;
    }
    if (player.restart) {
        fluid_synth_system_reset(synth);  // programs, controllers and voices as at power-on
        player.pb = MidiPlayback{};
        player.pb.song = player.songs[player.current].get();
        player.restart = false;
    }
    if (player.current >= 0) {
        RenderMidi(synth, player.pb, out, blockFrames);
        player.voicesLeft = true;
        if (MidiSongEnded(synth, player.pb, sampleRate)) player.current = -1;
    } else if (player.voicesLeft) {
        fluid_synth_write_s16(synth, blockFrames, out, 0, 2, out, 1, 2);
        player.voicesLeft = fluid_synth_get_active_voice_count(synth) > 0;
    } else {
        Silence(out, blockFrames);
    }
}

void Feed()
{
    pthread_setname_np(pthread_self(), "quill-music");  // for profilers and the benchmarks
    player.setThreadContext(player.context);
    static short block[blockFrames * 2];
    for (ALuint b : player.buffers) {
        RenderBlock(block);
        alBufferData(b, AL_FORMAT_STEREO16, block, sizeof block, sampleRate);
    }
    alSourceQueueBuffers(player.source, nBlocks, player.buffers);
    alSourcePlay(player.source);

    std::mutex sleepLock;
    std::unique_lock<std::mutex> sleeper(sleepLock);
    while (!player.quit.load()) {
        ALint processed = 0;
        alGetSourcei(player.source, AL_BUFFERS_PROCESSED, &processed);
        for (; processed > 0; processed--) {
            ALuint b = 0;
            alSourceUnqueueBuffers(player.source, 1, &b);
            RenderBlock(block);
            alBufferData(b, AL_FORMAT_STEREO16, block, sizeof block, sampleRate);
            alSourceQueueBuffers(player.source, 1, &b);
        }
        ALint state = AL_PLAYING;
        alGetSourcei(player.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) alSourcePlay(player.source);          // the output ran dry: carry on
        player.wake.wait_for(sleeper, std::chrono::milliseconds(10));  // a quarter of the queue
    }
    alSourceStop(player.source);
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
    player.restart = player.cut = player.voicesLeft = false;
    player.pb = MidiPlayback{};
}

// The whole of a regular file of at most kMaxMidiFileBytes; a FIFO or a device is refused
// without waiting for it.
bool ReadWholeFile(const char* fileName, std::vector<unsigned char>& bytes)
{
    uint64_t size = 0;
    FILE* f = PlatformOpenRegularFile(fileName, kMaxMidiFileBytes, &size);
    if (!f) return false;
    bool ok = size > 0;
    if (ok) {
        bytes.resize(size_t(size));
        ok = fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    }
    fclose(f);
    return ok;
}

bool ValidHandle(int handle) { return player.ready && handle >= 0 && size_t(handle) < player.songs.size(); }

}  // namespace

const char* FindMidiSoundfont()
{
    for (int i = 0; midiSoundfontPaths[i]; i++)
        if (access(midiSoundfontPaths[i], R_OK) == 0 && fluid_is_soundfont(midiSoundfontPaths[i]))
            return midiSoundfontPaths[i];
    return nullptr;
}

void RenderMidi(fluid_synth_t* synth, MidiPlayback& pb, short* out, int frames)
{
    const std::vector<MidiEvent>& ev = pb.song->events;
    int done = 0;
    while (done < frames) {
        // Synthesize up to the next event inside this block, then send it.
        int upTo = frames;
        if (pb.next < ev.size() && ev[pb.next].frame < pb.frame + uint64_t(frames - done))
            upTo = done + int(ev[pb.next].frame > pb.frame ? ev[pb.next].frame - pb.frame : 0);
        if (upTo > done) {
            short* at = out + 2 * done;
            fluid_synth_write_s16(synth, upTo - done, at, 0, 2, at, 1, 2);
            pb.frame += uint64_t(upTo - done);
            done = upTo;
        }
        while (pb.next < ev.size() && ev[pb.next].frame <= pb.frame) {
            const MidiEvent& e = ev[pb.next++];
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
    bool ok = device && soundfont && alcIsExtensionPresent(device, "ALC_EXT_thread_local_context");
    if (ok) {
        player.setThreadContext =
            reinterpret_cast<PFNALCSETTHREADCONTEXTPROC>(alcGetProcAddress(device, "alcSetThreadContext"));
        player.context = alcCreateContext(device, attrs);
        ok = player.setThreadContext && player.context;
    }
    if (ok) {
        player.setThreadContext(player.context);
        alGetError();
        alGenSources(1, &player.source);
        alGenBuffers(nBlocks, player.buffers);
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
        player.settings = new_fluid_settings();
        ok = player.settings != nullptr;
    }
    if (ok) {
        fluid_settings_setnum(player.settings, "synth.sample-rate", sampleRate);
        fluid_settings_setint(player.settings, "synth.threadsafe-api", 0);  // the player's lock guards it
        fluid_settings_setnum(player.settings, "synth.gain", 0.5);  // above the quiet default of 0.2, clear of clipping
        player.synth = new_fluid_synth(player.settings);
        ok = player.synth && fluid_synth_sfload(player.synth, soundfont, 1) != FLUID_FAILED;
    }
    if (!ok) {
        Release();
        return 0;
    }
    player.ready = true;
    player.quit = false;
    player.feeder = std::thread(Feed);
    return 1;
}

void QmidiShutdown()
{
    if (player.feeder.joinable()) {
        player.quit = true;
        player.wake.notify_all();
        player.feeder.join();
    }
    std::lock_guard<std::mutex> hold(player.lock);
    player.ready = false;
    Release();
}

long long QmidiSongFrame()
{
    std::lock_guard<std::mutex> hold(player.lock);
    if (!player.ready || player.current < 0) return -1;
    return player.restart ? 0 : (long long)player.pb.frame;
}

int Qmidi_Dmusic_Init()
{
    const char* soundfont = FindMidiSoundfont();
    if (!soundfont) return 0;
    return QmidiInitOn(alcOpenDevice(nullptr), nullptr, soundfont);
}

int Qmidi_Dmusic_Load_MIDI(const char* fileName)
{
    std::vector<unsigned char> bytes;
    {
        std::lock_guard<std::mutex> hold(player.lock);
        if (!player.ready || !fileName) return -1;
    }
    if (!ReadWholeFile(fileName, bytes)) return -1;
    std::unique_ptr<MidiSong> song(new MidiSong);
    if (!ParseMidiFile(bytes.data(), bytes.size(), sampleRate, song.get())) return -1;
    std::lock_guard<std::mutex> hold(player.lock);
    if (!player.ready) return -1;
    player.songs.push_back(std::move(song));
    return int(player.songs.size() - 1);
}

int Qmidi_Dmusic_Play(int handle)
{
    std::lock_guard<std::mutex> hold(player.lock);
    if (!ValidHandle(handle)) return 0;
    if (player.current >= 0) player.cut = true;  // only one song sounds at a time
    player.current = handle;
    player.restart = true;
    return 1;
}

int Qmidi_Dmusic_Stop(int handle)
{
    std::lock_guard<std::mutex> hold(player.lock);
    if (!ValidHandle(handle)) return 0;
    if (player.current == handle) {
        player.current = -1;
        player.restart = false;
        player.cut = true;
    }
    return 1;
}

int Qmidi_Dmusic_Status_MIDI(int handle)
{
    std::lock_guard<std::mutex> hold(player.lock);
    if (!ValidHandle(handle)) return 0;
    return player.current == handle ? 2 : 3;
}
