// audio.cpp: the output of our audio layer and the position of what is heard.
//
// The output is one SDL2 audio device, float stereo, opened by
// audio_open_output (main thread, once; later calls do nothing). SDL's audio
// thread calls render_output for every buffer of audio_buffer_frames frames:
// it decodes the playing module in short pieces and, whenever the order or row
// changes, publishes a mark "from frame F on, the position is P" in a ring.
// It also publishes when it ran and how many frames had been handed over
// before, so that any thread can work out the frame being heard now: one
// buffer behind what was handed over at the last call, plus the time since.
// audio_position reads the mark of that frame without touching the module
// (libopenmpt is not thread-safe) and without a lock; audio_rows_heard reads
// every mark from where its reader stopped up to that frame. The ring holds
// 256 marks, at least 256 rows of music (half a minute of ours): a reader
// that falls further behind loses the oldest and goes on from those kept.
//
// The module is touched by the audio thread while it renders and by
// audio_play on the main thread under SDL's device lock, never by both.
// Failures: no device gives a silent output (SDL's dummy driver) that still
// consumes the music at real-time speed; no output at all leaves the music
// still and the position where it started. A device lost while playing (the
// sound server killed) stops SDL's calls with some drivers (its PipeWire
// driver calls from the server's own thread); then audio_rows_heard (or
// audio_position), which the timer thread calls every 20 ms, finds the calls
// stopped and takes over: it decodes, into nothing, the music due since the
// last call, under the device's lock, so the position keeps real time
// (silently) to the end. Nothing is printed: the sound system's own printing
// is silenced before SDL probes it (sound_quiet.h).
#include "platform/audio.h"

#include <SDL2/SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/sound_quiet.h"

namespace {

constexpr int max_buffer_frames = 1024;
// The dummy output sleeps a whole number of milliseconds per buffer (5 ms for
// 256 frames, which last 5.8 ms at 44100 Hz); the rest of the buffer's time is
// left to the decoding, and render_output waits for the buffer's due time
// itself. (SDL rounds the buffer up to a power of two inside.)
constexpr int silent_buffer_frames = 256;
constexpr int piece_frames = 128;  // decoding step: the marks' resolution
constexpr uint64_t ring_size = 256;

// Written by audio_open_output only (main thread, before the output starts).
SDL_AudioDeviceID device;
int output_rate;
std::atomic<int> buffer_frames{0};
std::atomic<const char*> driver_name{""};
bool paced;  // the silent output: render_output keeps real time itself

// Written under the device lock (audio thread, or audio_play holding it).
openmpt_module* playing_module;
std::atomic<uint32_t> playing_handle{0};
std::atomic<uint32_t> last_mark_position{audio_no_position};

// Written by the audio thread only (by audio_position once the output is lost).
std::atomic<uint64_t> rendered_frames{0};

// Set once, under the device lock, when the output is found lost; SDL's calls,
// should any come after, then play silence and leave the music alone.
std::atomic<bool> output_lost{false};
// SDL's calls stopped this long ago: the device is gone. Stopped, as SDL
// reports a device it knows to be lost, after a quarter second; otherwise
// after two seconds (longer than any stall of a busy machine).
constexpr int64_t lost_reported_ns = 250000000, lost_silent_ns = 2000000000;

// The ring of marks. Writers hold the device lock; readers take none and
// check afterwards that the writer has not come round to what they read.
struct PositionMark {
    std::atomic<uint64_t> frame;
    std::atomic<uint32_t> position;
};
PositionMark marks[ring_size];
std::atomic<uint64_t> marks_written{0};

// When the audio thread last ran and how many frames it had handed over
// before that call: a sequence lock, odd while the audio thread writes.
std::atomic<uint32_t> call_sequence{0};
std::atomic<int64_t> call_time_ns{0};
std::atomic<uint64_t> call_frames{0};

int64_t now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t position_of(openmpt_module* module)
{
    const uint32_t order = uint32_t(openmpt_module_get_current_order(module)) & 0xFFFFu;
    const uint32_t row = uint32_t(openmpt_module_get_current_row(module)) & 0xFFFFu;
    return order | row << 16;
}

void put_mark(uint64_t frame, uint32_t position)
{
    const uint64_t index = marks_written.load(std::memory_order_relaxed);
    PositionMark& mark = marks[index % ring_size];
    std::atomic_thread_fence(std::memory_order_release);
    mark.frame.store(frame, std::memory_order_relaxed);
    mark.position.store(position, std::memory_order_relaxed);
    marks_written.store(index + 1, std::memory_order_release);
    last_mark_position.store(position, std::memory_order_relaxed);
}

void publish_call(int64_t time_ns, uint64_t frames)
{
    const uint32_t sequence = call_sequence.load(std::memory_order_relaxed);
    call_sequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    call_time_ns.store(time_ns, std::memory_order_relaxed);
    call_frames.store(frames, std::memory_order_relaxed);
    call_sequence.store(sequence + 2, std::memory_order_release);
}

// When the audio thread last ran and the frames handed over before it.
void last_call(int64_t* time_ns, uint64_t* frames)
{
    for (;;) {
        const uint32_t before = call_sequence.load(std::memory_order_acquire);
        *time_ns = call_time_ns.load(std::memory_order_relaxed);
        *frames = call_frames.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (!(before & 1) && call_sequence.load(std::memory_order_relaxed) == before) return;
        std::this_thread::yield();
    }
}

// The frame being heard now: a buffer behind what had been handed over when
// the audio thread last ran, plus the frames played since, but never past
// what it had handed over then.
uint64_t heard_frame()
{
    int64_t time_ns;
    uint64_t frames;
    last_call(&time_ns, &frames);
    if (time_ns == 0) return 0;
    const uint64_t buffered = uint64_t(buffer_frames.load(std::memory_order_relaxed));
    const int64_t since = now_ns() - time_ns;
    const uint64_t played = since > 0 ? uint64_t(since) * uint64_t(output_rate) / 1000000000u : 0;
    const uint64_t start = frames > buffered ? frames - buffered : 0;
    return start + played < frames ? start + played : frames;
}

// The position of the last mark at or before frame, or `before_any` when
// there is none.
uint32_t position_at(uint64_t frame, uint32_t before_any)
{
    for (;;) {
        const uint64_t written = marks_written.load(std::memory_order_acquire);
        const uint64_t oldest = written > ring_size ? written - ring_size : 0;
        uint32_t position = before_any;
        uint64_t lowest_read = written;
        for (uint64_t index = written; index-- > oldest;) {
            const PositionMark& mark = marks[index % ring_size];
            const uint64_t mark_frame = mark.frame.load(std::memory_order_relaxed);
            const uint32_t mark_position = mark.position.load(std::memory_order_relaxed);
            lowest_read = index;
            if (mark_frame <= frame) {
                position = mark_position;
                break;
            }
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        // The writer may be filling slot `now`; every slot read must be older.
        const uint64_t now = marks_written.load(std::memory_order_relaxed);
        if (now < lowest_read + ring_size) return position;
    }
}

// Decodes `frames` frames of the playing module (silence when there is none
// or it has ended) in short pieces, marking each change of position.
void decode(float* out, int frames, uint64_t& rendered)
{
    for (int done = 0; done < frames;) {
        const int count = frames - done < piece_frames ? frames - done : piece_frames;
        size_t got = 0;
        if (playing_module)
            got = openmpt_module_read_interleaved_float_stereo(playing_module, output_rate, count, out + 2 * done);
        for (int i = 2 * int(got); i < 2 * count; ++i) out[2 * done + i] = 0.0f;
        rendered += uint64_t(count);
        // Once the module has ended, libopenmpt's position is no row played.
        if (got == size_t(count)) {
            const uint32_t position = position_of(playing_module);
            if (position != last_mark_position.load(std::memory_order_relaxed)) put_mark(rendered, position);
        }
        done += count;
    }
}

// The silent output has no clock of its own: SDL's dummy driver calls a
// little early, or late on a busy machine. Keep the frames handed over in
// step with the real time since its first call: wait when early; when more
// than a buffer late, decode the music missed into a scratch buffer (nobody
// hears it) and go on from where a real device would be.
void keep_real_time(uint64_t& rendered)
{
    using namespace std::chrono;
    static steady_clock::time_point first_call;
    static uint64_t first_frame;
    static bool started;
    const steady_clock::time_point now = steady_clock::now();
    if (!started) first_call = now, first_frame = rendered, started = true;
    const uint64_t due = first_frame +
        uint64_t(duration_cast<nanoseconds>(now - first_call).count()) * uint64_t(output_rate) / 1000000000u;
    if (rendered > due) {
        std::this_thread::sleep_until(first_call +
                                      nanoseconds((rendered - first_frame) * 1000000000u / uint64_t(output_rate)));
    } else if (due - rendered > uint64_t(buffer_frames.load(std::memory_order_relaxed))) {
        static float scratch[2 * piece_frames];
        for (uint64_t behind = due - rendered; behind > 0;) {
            const int count = behind < uint64_t(piece_frames) ? int(behind) : piece_frames;
            decode(scratch, count, rendered);
            behind -= uint64_t(count);
        }
    }
}

// Called by audio_position and audio_rows_heard: once SDL's calls have
// stopped on a device that was playing, decodes the music due since then into
// nothing and publishes it as if handed over, keeping the position in real
// time.
void keep_music_without_output()
{
    if (device == 0 || paced) return;
    int64_t time_ns;
    uint64_t frames;
    last_call(&time_ns, &frames);
    if (time_ns == 0) return;  // not playing yet
    const int64_t now = now_ns();
    if (!output_lost.load(std::memory_order_relaxed)) {
        const bool reported = SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
        if (now - time_ns < (reported ? lost_reported_ns : lost_silent_ns)) return;
    }
    SDL_LockAudioDevice(device);
    static int64_t since_ns;
    static uint64_t since_frame;
    if (!output_lost.load(std::memory_order_relaxed)) {
        // From the last call on: what the device held then was heard, the
        // rest of the time the music would have gone on.
        since_ns = time_ns;
        since_frame = frames;
        output_lost.store(true, std::memory_order_relaxed);
    }
    const uint64_t due = since_frame + uint64_t(now - since_ns) * uint64_t(output_rate) / 1000000000u;
    uint64_t rendered = rendered_frames.load(std::memory_order_relaxed);
    static float scratch[2 * piece_frames];
    while (rendered < due) {
        const int count = due - rendered < uint64_t(piece_frames) ? int(due - rendered) : piece_frames;
        decode(scratch, count, rendered);
    }
    rendered_frames.store(rendered, std::memory_order_relaxed);
    publish_call(now, rendered);
    SDL_UnlockAudioDevice(device);
}

// SDL's audio thread, under the device lock.
void render_output(void*, Uint8* stream, int length)
{
    if (output_lost.load(std::memory_order_relaxed)) {
        SDL_memset(stream, 0, size_t(length));
        return;
    }
    uint64_t rendered = rendered_frames.load(std::memory_order_relaxed);
    if (paced) keep_real_time(rendered);
    publish_call(now_ns(), rendered);
    decode(reinterpret_cast<float*>(stream), length / int(2 * sizeof(float)), rendered);
    rendered_frames.store(rendered, std::memory_order_relaxed);
}

bool open_device(int rate)
{
    const char* name = SDL_GetCurrentAudioDriver();
    paced = name && SDL_strcmp(name, "dummy") == 0;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(paced ? silent_buffer_frames : max_buffer_frames);
    want.callback = render_output;
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return false;
    output_rate = have.freq;
    buffer_frames.store(have.samples, std::memory_order_relaxed);
    driver_name.store(name ? name : "", std::memory_order_relaxed);
    return true;
}

}  // namespace

void audio_open_output(int rate)
{
    if (device != 0) return;
    quiet_sound_system();
    // SDL would otherwise catch SIGINT and SIGTERM for an event queue that
    // nobody reads, and the demo could no longer be stopped by them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && open_device(rate)) return;
    // No sound device: a silent output that consumes the music all the same.
    SDL_AudioQuit();
    if (SDL_AudioInit("dummy") == 0) open_device(rate);
}

void audio_start()
{
    if (device != 0) SDL_PauseAudioDevice(device, 0);
}

void audio_play(uint32_t handle, int order, int row)
{
    openmpt_module* module = audio_module(handle);
    if (!module) return;
    if (device != 0) SDL_LockAudioDevice(device);
    openmpt_module_set_position_order_row(module, order, row);
    playing_module = module;
    playing_handle.store(handle, std::memory_order_relaxed);
    put_mark(rendered_frames.load(std::memory_order_relaxed), position_of(module));
    if (device != 0) SDL_UnlockAudioDevice(device);
}

uint32_t audio_position(uint32_t handle)
{
    if (!audio_module(handle)) return audio_no_position;
    if (handle != playing_handle.load(std::memory_order_relaxed)) return 0;  // order 0, row 0
    keep_music_without_output();
    return position_at(heard_frame(), 0);
}

size_t audio_rows_heard(uint32_t handle, uint64_t& next, uint32_t* positions, size_t capacity)
{
    if (!audio_module(handle) || handle != playing_handle.load(std::memory_order_relaxed) || capacity == 0) return 0;
    keep_music_without_output();
    const uint64_t heard = heard_frame();
    for (;;) {
        const uint64_t written = marks_written.load(std::memory_order_acquire);
        const uint64_t oldest = written > ring_size ? written - ring_size : 0;
        const uint64_t first = next < oldest ? oldest : next > written ? written : next;
        // Marks are written in play order with rising frames: those heard
        // are the ones up to the first that lies ahead of the listener.
        uint64_t end = first;
        while (end < written && marks[end % ring_size].frame.load(std::memory_order_relaxed) <= heard) ++end;
        const uint64_t from = end - first > capacity ? end - capacity : first;
        size_t count = 0;
        for (uint64_t index = from; index < end; ++index)
            positions[count++] = marks[index % ring_size].position.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // The writer may be filling slot `now`; every slot read must be older.
        const uint64_t now = marks_written.load(std::memory_order_relaxed);
        if (now < first + ring_size) {
            next = end;
            return count;
        }
    }
}

uint32_t audio_decoded_position(uint32_t handle)
{
    if (!audio_module(handle)) return audio_no_position;
    if (handle != playing_handle.load(std::memory_order_relaxed)) return 0;
    return position_at(UINT64_MAX, 0);
}

const char* audio_driver() { return driver_name.load(std::memory_order_relaxed); }
int audio_buffer_frames() { return buffer_frames.load(std::memory_order_relaxed); }
uint64_t audio_rendered_frames() { return rendered_frames.load(std::memory_order_relaxed); }
uint64_t audio_heard_frame() { return heard_frame(); }
