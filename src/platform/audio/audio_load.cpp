// audio_load.cpp: modules read whole from a file and decoded by libopenmpt.
//
// audio_load_music (main thread, start-up or a test) reads the file into
// memory, lets libopenmpt parse it and files the module under a handle, 1 and
// up. A file that is missing, empty, not a module or cut short gives handle 0;
// nothing is printed (libopenmpt's log goes to a function that drops it).
// audio_module (any thread) turns a handle back into its module. Modules are
// kept until the process ends.
#include "platform/audio/audio.h"

#include <libopenmpt/libopenmpt.h>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr uint32_t max_modules = 64;

// Slot i holds the module of handle i + 1. Written by audio_load_music only,
// once per slot; read from any thread.
std::atomic<openmpt_module*> modules[max_modules];
std::atomic<uint32_t> modules_loaded{0};  // written by audio_load_music only

void drop_log(const char*, void*) {}

bool read_whole_file(const char* path, std::vector<char>& data)
{
    FILE* file = std::fopen(path, "rb");
    if (!file) return false;
    char block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) data.insert(data.end(), block, block + got);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok && !data.empty();
}

}  // namespace

uint32_t audio_load_music(const char* path)
{
    const uint32_t slot = modules_loaded.load(std::memory_order_relaxed);
    if (slot >= max_modules) return 0;
    std::vector<char> data;
    if (!path || !read_whole_file(path, data)) return 0;
    // libopenmpt would load what it can of a file cut short, silently.
    if (audio_file_cut_short(reinterpret_cast<const unsigned char*>(data.data()), data.size())) return 0;

    // No scan of sub-songs at load: the demo plays from the start and never seeks
    // elsewhere, and the scan would cost start-up time.
    const openmpt_module_initial_ctl ctls[] = {
        {"play.at_end", "stop"}, {"load.skip_subsongs_init", "1"}, {nullptr, nullptr}};
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(
        data.data(), data.size(), drop_log, nullptr, openmpt_error_func_ignore, nullptr, &error, nullptr, ctls);
    if (!module) return 0;
    if (openmpt_module_get_num_orders(module) <= 0) {
        openmpt_module_destroy(module);
        return 0;
    }
    openmpt_module_set_repeat_count(module, 0);  // play once
    modules[slot].store(module, std::memory_order_release);
    modules_loaded.store(slot + 1, std::memory_order_release);
    return slot + 1;
}

openmpt_module* audio_module(uint32_t handle)
{
    if (handle == 0 || handle > max_modules) return nullptr;
    return modules[handle - 1].load(std::memory_order_acquire);
}
