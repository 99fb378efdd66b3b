// fuzz_music.cpp: libFuzzer target for loading music.it through the audio
// layer.
//
// Each input is written to a file and loaded by audio_load_music, the call
// start-up makes; a module that loads is then played from order 0, row 0 for
// a few buffers, in the pieces the output decodes (libopenmpt, float stereo,
// 44100 Hz), and its position read as the output reads it. The layer keeps
// every module until the process ends and has room for 64: this file compiles
// the layer's loading code in (audio_load.cpp) so that it can empty that table
// after each input, destroying the modules, as a fresh process would start.
// Build: DEMO_SANITIZE=fuzz (README "Hardening").
#include "platform/audio_load.cpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

constexpr int rate = 44100;
constexpr int piece_frames = 128;
constexpr int played_frames = 16 * 1024;

std::string input_path;

void write_input(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(input_path.c_str(), "wb");
    if (!file) abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
    if (std::fclose(file) != 0) abort();
}

void play_a_little(openmpt_module* module)
{
    openmpt_module_set_position_order_row(module, 0, 0);
    float buffer[2 * piece_frames];
    for (int done = 0; done < played_frames; done += piece_frames) {
        if (openmpt_module_read_interleaved_float_stereo(module, rate, piece_frames, buffer) == 0) break;
        (void)openmpt_module_get_current_order(module);
        (void)openmpt_module_get_current_row(module);
    }
}

// Back to no module loaded: what audio_load_music finds in a new process.
void forget_modules()
{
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
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_input(data, size);
    const uint32_t handle = audio_load_music(input_path.c_str());
    if (handle != 0) {
        openmpt_module* module = audio_module(handle);
        if (!module) abort();  // a handle must name a module
        play_a_little(module);
    }
    forget_modules();
    unlink(input_path.c_str());
    return 0;
}
