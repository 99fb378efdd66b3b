// audio.cpp: the output of our audio layer and the position of what is heard.
//
// The output is one SDL2 audio device, float stereo, opened by
// audio_open_output (main thread, once; later calls do nothing). SDL's audio
// thread calls render_output for every buffer of audio_buffer_frames frames:
// it decodes the playing module in short pieces and, whenever the order or row
// changes, publishes a mark "from frame F on, the position is P" in a ring.
// It also publishes when it ran and how many frames had been handed over
// before, so that any thread can work out the frame being heard now: one
// buffer behind what was handed over at the last call, plus the time since,
// never past what was handed over. audio_position reads the mark of that frame
// without touching the module (libopenmpt is not thread-safe) and without a
// lock; audio_rows_heard reads every mark from where its reader stopped up to
// that frame. The ring has 256 slots; a reader can rely on the newest 255
// (the writer may be filling the slot of the 256th): one that falls further
// behind goes on from the oldest mark kept, its rows before that lost.
//
// The module is touched by the audio thread while it renders and by
// audio_play on the main thread, or by a reader taking over a lost output
// (below), under SDL's device lock, never by two at once.
//
// Gaps. The readers (audio_position, audio_rows_heard; in the demo the timer
// thread, every 20 ms) note when they run. A time longer than stop_gap_ns
// (half a second) in which neither a reader nor the output ran is a pause:
// the whole process was held (SIGSTOP, Ctrl-Z, a debugger) or starved as
// long. The time the decisions below count is the time since the output's
// last call less the pauses in it, worked out under the device lock by
// whichever of the two runs first after the gap (the output's view: a reader
// that has not run since is still in its gap). So:
// - The whole process stopped: the output's position held at what it had
//   handed over; when it calls again the music goes on from there, with
//   sound, and everything after comes that much later.
// - Only the output stopped calling (a stalled or killed sound server; SDL's
//   PipeWire driver stops its calls when the server goes) while the readers
//   ran: for 2 s (a quarter second once SDL reports the device stopped) the
//   position holds, as a device's underrun would; then the output is lost and
//   each reader, under the device lock, decodes into nothing the music due
//   since the last round, so the position keeps real time silently. When the
//   output calls again (a server that stalled and goes on; SDL2 never opens
//   a device again once its server went away) it skips, in silence, what is
//   due since the reader's last round and plays on from there, sound and all.
//   The quarter second applies only where SDL reports the device stopped
//   and also stops calling; SDL 2.26 goes on calling a stopped device.
// - The silent output (SDL's dummy driver) keeps real time itself and waits
//   out a pause the same way.
// Limits: the steady clock stops while the machine is suspended, so a
// suspend is no gap and is not told apart; a reader held more than
// stop_gap_ns while the output also stopped counts as a pause though the
// process ran (the music then comes later); the first round of a lost output
// decodes 2 s of music at once, under the lock.
// No output at all leaves the music still and the position where it started.
// Nothing is printed: the sound system's own printing is silenced before SDL
// probes it (sound_quiet.h).
#include "platform/audio/audio.h"

#include <SDL2/SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/audio/sound_quiet.h"
#include "platform/process/steady_clock.h"

namespace {

constexpr int max_buffer_frames = 1024;
// The dummy output sleeps a whole number of milliseconds per buffer (5 ms for
// 256 frames, which last 5.8 ms at 44100 Hz); the rest of the buffer's time is
// left to the decoding, and render_output waits for the buffer's due time
// itself. (SDL rounds the buffer up to a power of two inside.)
constexpr int silent_buffer_frames = 256;
constexpr int piece_frames = 128;  // decoding step: the marks' resolution
constexpr uint64_t ring_size = 256;
// The marks a reader can rely on: the writer may be filling the oldest slot.
constexpr uint64_t marks_kept = ring_size - 1;

// Written by audio_open_output only (main thread, before the output starts).
SDL_AudioDeviceID device;
int output_rate;
std::atomic<int> buffer_frames{0};
std::atomic<const char*> driver_name{""};
bool silent_output;  // SDL's dummy driver: render_output keeps real time itself

// Written under the device lock (audio thread, audio_play, or a reader taking
// over a lost output).
openmpt_module* playing_module;
std::atomic<uint32_t> playing_handle{0};
std::atomic<uint32_t> last_mark_position{audio_no_position};
std::atomic<uint64_t> rendered_frames{0};

// Set under the device lock when SDL's calls have stopped while the readers
// ran (see the top of this file); cleared by the output's next call.
std::atomic<bool> output_lost{false};
// SDL's calls stopped this long ago, pauses not counted: the device is gone.
// A quarter second once SDL reports a device it knows to be lost; otherwise
// two seconds (longer than any stall of a busy machine).
constexpr int64_t lost_reported_ns = 250000000, lost_silent_ns = 2000000000;

// A time longer than this in which neither a reader nor the output ran is a
// pause: the whole process was held. (The demo's reader runs every 20 ms, the
// output every buffer.)
constexpr int64_t stop_gap_ns = 500000000;
// When a reader last ran (any thread; 0 before the first).
std::atomic<int64_t> reader_seen_ns{0};
// Under the device lock: the pauses after the output's call at pause_call_ns
// (pauses before that call are of no use to anybody).
int64_t pause_call_ns, paused_after_call_ns;

// The ring of marks. Writers hold the device lock; readers take none and
// check afterwards that the writer has not come round to what they read.
struct PositionMark {
    std::atomic<uint64_t> frame;
    std::atomic<uint32_t> position;
};
PositionMark marks[ring_size];
std::atomic<uint64_t> marks_written{0};

// When the output last ran and how many frames it had handed over before that
// call (or, once it is lost, the reader's last round and the frames decoded
// then): a sequence lock, odd while it is being written.
std::atomic<uint32_t> call_sequence{0};
std::atomic<int64_t> call_time_ns{0};
std::atomic<uint64_t> call_frames{0};

// The layer's clock, monotonic (it runs on while the process is stopped, not
// while the machine sleeps). A pointer so that tests can drive time.
int64_t (*clock_ns)() = steady_ns;

uint64_t frames_in(int64_t ns) { return ns > 0 ? uint64_t(ns) * uint64_t(output_rate) / 1000000000u : 0; }

void lock_output()
{
    if (device != 0) SDL_LockAudioDevice(device);
}

void unlock_output()
{
    if (device != 0) SDL_UnlockAudioDevice(device);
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

// When the output last ran and the frames handed over before it.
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
    const uint64_t played = frames_in(clock_ns() - time_ns);
    const uint64_t start = frames > buffered ? frames - buffered : 0;
    return start + played < frames ? start + played : frames;
}

// The position of the last mark at or before frame; when the frame lies
// before every mark kept, the oldest one kept (or `before_any` when none was
// ever overwritten: the frame precedes the play).
uint32_t position_at(uint64_t frame, uint32_t before_any)
{
    for (;;) {
        const uint64_t written = marks_written.load(std::memory_order_acquire);
        const uint64_t oldest = written > marks_kept ? written - marks_kept : 0;
        uint32_t position = before_any;
        uint64_t lowest_read = written;
        for (uint64_t index = written; index-- > oldest;) {
            const PositionMark& mark = marks[index % ring_size];
            const uint64_t mark_frame = mark.frame.load(std::memory_order_relaxed);
            const uint32_t mark_position = mark.position.load(std::memory_order_relaxed);
            lowest_read = index;
            if (mark_frame <= frame || (index == oldest && oldest > 0)) {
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

// Decodes the music up to frame `due` into a scratch buffer that nobody
// hears, marks and all. Under the device lock.
void skip_to(uint64_t due, uint64_t& rendered)
{
    static float scratch[2 * piece_frames];
    while (rendered < due) {
        const int count = due - rendered < uint64_t(piece_frames) ? int(due - rendered) : piece_frames;
        decode(scratch, count, rendered);
    }
}

// The time from `from` to `to` that neither a reader nor the output ran,
// when that was long enough to be a pause, else 0. `time` is the output's
// last call.
int64_t pause_in(int64_t time, int64_t from, int64_t to)
{
    const int64_t idle = to - (from > time ? from : time);
    return idle > stop_gap_ns ? idle : 0;
}

// Under the device lock: of the time from the output's last call (at `time`)
// to `now`, how much was a pause: the pauses readers noted since that call,
// and the gap of a reader that has not run since (the output's own view when
// it runs first after a stop).
int64_t paused_since(int64_t time, int64_t now)
{
    int64_t paused = pause_call_ns == time ? paused_after_call_ns : 0;
    const int64_t seen = reader_seen_ns.load(std::memory_order_relaxed);
    if (seen != 0) paused += pause_in(time, seen, now);
    return paused;
}

// A reader runs: notes when, and, after a gap of its own, the part of the gap
// the output did not run either as a pause (under the device lock, so that
// the output sees either the open gap or the pause, never neither).
void note_reader()
{
    const int64_t now = clock_ns();
    const int64_t seen = reader_seen_ns.load(std::memory_order_relaxed);
    if (seen == 0 || now - seen <= stop_gap_ns) {
        reader_seen_ns.store(now, std::memory_order_relaxed);
        return;
    }
    lock_output();
    const int64_t locked_now = clock_ns();
    const int64_t gap_from = reader_seen_ns.exchange(locked_now, std::memory_order_relaxed);
    int64_t time;
    uint64_t frames;
    last_call(&time, &frames);
    if (pause_call_ns != time) pause_call_ns = time, paused_after_call_ns = 0;
    paused_after_call_ns += pause_in(time, gap_from, locked_now);
    unlock_output();
}

// The silent output has no clock of its own: SDL's dummy driver calls a
// little early, or late on a busy machine. Keep the frames handed over in
// step with the real time since its first call, pauses not counted: wait when
// early; when more than a buffer late, decode the music missed into nothing
// and go on from where a real device would be.
int64_t silent_start_ns;
uint64_t silent_start_frame;
bool silent_started;

void keep_real_time(uint64_t& rendered)
{
    const int64_t now = clock_ns();
    if (!silent_started) silent_start_ns = now, silent_start_frame = rendered, silent_started = true;
    int64_t time;
    uint64_t frames;
    last_call(&time, &frames);
    if (time != 0) silent_start_ns += paused_since(time, now);
    const uint64_t due = silent_start_frame + frames_in(now - silent_start_ns);
    if (rendered > due) {
        const int64_t wait_ns =
            int64_t((rendered - silent_start_frame) * 1000000000u / uint64_t(output_rate)) - (now - silent_start_ns);
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait_ns));
    } else if (due - rendered > uint64_t(buffer_frames.load(std::memory_order_relaxed))) {
        skip_to(due, rendered);
    }
}

// Called by every reader (audio_position, audio_rows_heard): notes the reader
// and decides, under the device lock, whether SDL's calls have stopped while
// the process ran; once they have, decodes into nothing the music due since
// the last round and publishes it as if handed over, so that the position
// keeps real time.
void follow_output()
{
    note_reader();
    if (device == 0 || silent_output) return;
    int64_t time;
    uint64_t frames;
    last_call(&time, &frames);
    if (time == 0) return;  // not playing yet
    // The output called a moment ago: nothing to decide (a hint only; every
    // decision is taken below, under the lock).
    if (!output_lost.load(std::memory_order_relaxed) && clock_ns() - time < lost_reported_ns) return;
    lock_output();
    last_call(&time, &frames);
    const int64_t now = clock_ns();
    const int64_t running = now - time - paused_since(time, now);
    bool lost = output_lost.load(std::memory_order_relaxed);
    if (!lost) {
        const bool reported = SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
        lost = running >= (reported ? lost_reported_ns : lost_silent_ns);
    }
    if (lost) {
        // From the last call on: what the device held then was heard, the
        // rest of the time the music would have gone on.
        output_lost.store(true, std::memory_order_relaxed);
        uint64_t rendered = rendered_frames.load(std::memory_order_relaxed);
        skip_to(frames + frames_in(running), rendered);
        rendered_frames.store(rendered, std::memory_order_relaxed);
        publish_call(now, rendered);
    }
    unlock_output();
}

// SDL's audio thread, under the device lock.
void render_output(void*, Uint8* stream, int length)
{
    uint64_t rendered = rendered_frames.load(std::memory_order_relaxed);
    if (silent_output) keep_real_time(rendered);
    const int64_t now = clock_ns();
    if (output_lost.load(std::memory_order_relaxed)) {
        // Back: the music due since the readers' last round (pauses not
        // counted) goes by in silence, and the sound goes on from there.
        int64_t time;
        uint64_t frames;
        last_call(&time, &frames);
        skip_to(frames + frames_in(now - time - paused_since(time, now)), rendered);
        output_lost.store(false, std::memory_order_relaxed);
    }
    publish_call(now, rendered);
    decode(reinterpret_cast<float*>(stream), length / int(2 * sizeof(float)), rendered);
    rendered_frames.store(rendered, std::memory_order_relaxed);
}

bool open_device(int rate)
{
    const char* name = SDL_GetCurrentAudioDriver();
    silent_output = name && SDL_strcmp(name, "dummy") == 0;
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(silent_output ? silent_buffer_frames : max_buffer_frames);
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
    lock_output();
    openmpt_module_set_position_order_row(module, order, row);
    playing_module = module;
    playing_handle.store(handle, std::memory_order_relaxed);
    put_mark(rendered_frames.load(std::memory_order_relaxed), position_of(module));
    unlock_output();
}

uint32_t audio_position(uint32_t handle)
{
    if (!audio_module(handle)) return audio_no_position;
    if (handle != playing_handle.load(std::memory_order_relaxed)) return 0;  // order 0, row 0
    follow_output();
    return position_at(heard_frame(), 0);
}

size_t audio_rows_heard(uint32_t handle, uint64_t& next, uint32_t* positions, size_t capacity)
{
    if (!audio_module(handle) || handle != playing_handle.load(std::memory_order_relaxed) || capacity == 0) return 0;
    follow_output();
    const uint64_t heard = heard_frame();
    for (;;) {
        const uint64_t written = marks_written.load(std::memory_order_acquire);
        const uint64_t oldest = written > marks_kept ? written - marks_kept : 0;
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
        // The writer may be filling slot `now`; every slot read must be older
        // (true unless marks were written meanwhile: then read again).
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
