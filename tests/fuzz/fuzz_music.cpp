// fuzz_music.cpp: libFuzzer target for music.it through the audio layer, from
// the file to the positions the timeline reads.
//
// Each input is written to a file and loaded by audio_load_music, the call
// start-up makes. A module that loads is played through the output's own
// path, without a sound device: audio_play from order 0, row 0, then the
// output's callback (render_output) for a number of buffers, which decodes in
// pieces and publishes the position marks; between buffers the position is
// read as the timer thread reads it (audio_position) and as the tests read
// the decoding (audio_decoded_position), and checked:
//   - the position decoded last is the last mark published;
//   - the position heard is one of the marks published since the play began
//     (or order 0, row 0 before any), never "no position";
//   - the output holds no NaN;
//   - the rows read through audio_rows_heard after each buffer are the
//     marks published, in order, each once.
// The layer keeps every module until the process ends and has room for 64:
// this file compiles the layer in (audio_load.cpp, audio.cpp) so that it can
// stop the playing module and empty that table after each input, destroying
// the modules, as a fresh process would start.
// Build: DEMO_SANITIZE=fuzz (docs/testing.md, "Hardening").
// NOLINTBEGIN(bugprone-suspicious-include): the layer's internals, on purpose.
#include "platform/audio/audio.cpp"
#include "platform/audio/audio_load.cpp"
// NOLINTEND(bugprone-suspicious-include)

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int fuzz_rate = 44100;
constexpr int fuzz_buffer_frames = 1024;
constexpr int fuzz_buffers = 24;  // about half a second of music

std::string input_path;

void write_input(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(input_path.c_str(), "wb");
    if (!file) abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
    if (std::fclose(file) != 0) abort();
}

void check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz_music: %s\n", what);
    abort();
}

// Whether a mark written since `first` holds this position.
bool published_since(uint64_t first, uint32_t position)
{
    const uint64_t written = marks_written.load(std::memory_order_acquire);
    for (uint64_t index = first; index < written; ++index)
        if (marks[index % ring_size].position.load(std::memory_order_relaxed) == position) return true;
    return false;
}

// The output's callback for a few buffers, with the reads in between. The
// marks of one play fit in the ring: a buffer makes at most one a piece.
static_assert(fuzz_buffers * (fuzz_buffer_frames / piece_frames) + 1 < int(ring_size), "ring too small");
void play_through_output(uint32_t handle)
{
    const uint64_t first = marks_written.load(std::memory_order_relaxed);  // 0
    audio_play(handle, 0, 0);
    static uint32_t rows[ring_size];  // what audio_rows_heard gave, in order
    size_t rows_read = 0;
    uint64_t rows_next = first;
    static float buffer[2 * fuzz_buffer_frames];
    for (int i = 0; i < fuzz_buffers; ++i) {
        render_output(nullptr, reinterpret_cast<Uint8*>(buffer), int(sizeof buffer));
        const uint32_t decoded = audio_decoded_position(handle);
        check(decoded == last_mark_position.load(std::memory_order_relaxed), "decoded position is not the last mark");
        const uint32_t heard = audio_position(handle);
        check(heard != audio_no_position, "no position for a playing module");
        check(heard == 0 || published_since(first, heard), "heard a position never published");
        for (float sample : buffer) check(sample == sample, "the output holds a NaN");
        const size_t count = audio_rows_heard(handle, rows_next, rows + rows_read, ring_size - rows_read);
        rows_read += count;
    }
    // The rows read buffer by buffer are the marks of the play, in the order
    // published, each once, up to where the listener was.
    check(rows_read <= marks_written.load(std::memory_order_relaxed) - first, "more rows heard than marks");
    for (size_t i = 0; i < rows_read; ++i)
        check(rows[i] == marks[(first + i) % ring_size].position.load(std::memory_order_relaxed),
              "the rows heard are not the marks in play order");
}

// Back to nothing playing, no mark, no frame handed over and no module
// loaded: what a new process finds.
void forget_modules()
{
    playing_module = nullptr;
    playing_handle.store(0, std::memory_order_relaxed);
    last_mark_position.store(audio_no_position, std::memory_order_relaxed);
    marks_written.store(0, std::memory_order_relaxed);
    rendered_frames.store(0, std::memory_order_relaxed);
    publish_call(0, 0);
    const uint32_t loaded = modules_loaded.load(std::memory_order_relaxed);
    for (uint32_t slot = 0; slot < loaded; ++slot) {
        openmpt_module_destroy(modules[slot].load(std::memory_order_relaxed));
        modules[slot].store(nullptr, std::memory_order_relaxed);
    }
    modules_loaded.store(0, std::memory_order_relaxed);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/fuzz_music_XXXXXX";
    if (!mkdtemp(folder)) abort();
    input_path = std::string(folder) + "/music.it";
    // The output as audio_open_output leaves it, without a device.
    output_rate = fuzz_rate;
    buffer_frames.store(fuzz_buffer_frames, std::memory_order_relaxed);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_input(data, size);
    const uint32_t handle = audio_load_music(input_path.c_str());
    if (handle != 0) {
        check(audio_module(handle) != nullptr, "a handle names no module");
        play_through_output(handle);
    }
    forget_modules();
    unlink(input_path.c_str());
    return 0;
}
