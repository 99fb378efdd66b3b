// web_platform.cpp: what the timeline needs from the platform, in the page.
//
// In the page the music is decoded and heard in an audio worklet, which
// reports the rows entered during each 20 ms step (looked at every 128
// frames, as the desktop's audio layer marks them); the page's main thread
// hands them to web_reach (web_demo.cpp) before that step's tick, and they
// are kept here, each as a row entered when it differs from the last, for the
// tick to read through audio_rows_heard, as the desktop's tick reads the
// audio layer's marks. The timeline's end is caught by web_demo.cpp through
// timeline_end; end_process, which nothing in the page calls, records the
// end and leaves the demo's code for the browser's event loop (the page
// stays). rand() gives glibc's sequence so that the twinkles follow the
// desktop's.
// Main thread only.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/process/glibc_rand.h"
#include "platform/process/process_end.h"
#include "web/web_platform.h"

bool web_end_reached = false;  // written by the end hooks and web_reset

namespace {

std::vector<uint32_t> rows_entered;          // since the last tick, in play order
uint32_t last_position = audio_no_position;  // the last one handed over

}  // namespace

void web_reach_position(uint32_t position)
{
    if (position != last_position) rows_entered.push_back(position);
    last_position = position;
}

void web_forget_positions()
{
    rows_entered.clear();
    last_position = audio_no_position;
}

size_t audio_rows_heard(uint32_t, uint64_t&, uint32_t* positions, size_t capacity)
{
    const size_t count = std::min(rows_entered.size(), capacity);
    std::copy(rows_entered.end() - std::ptrdiff_t(count), rows_entered.end(), positions);
    rows_entered.clear();
    return count;
}

void end_process(int)
{
    web_end_reached = true;
    emscripten_exit_with_live_runtime();
}

// The C library's rand, replaced for the whole program (emscripten's libc
// would give another sequence).
extern "C" int rand(void) { return glibc_rand(); }
