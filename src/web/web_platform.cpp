// web_platform.cpp: what the timeline needs from the platform, in the page.
//
// In the page the music is decoded and heard in an audio worklet; the page's
// main thread hands the position of each 20 ms step to web_tick
// (web_demo.cpp), which stores it here for the tick to read through
// audio_position. The timeline's end is caught by web_demo.cpp through
// timeline_end; end_process, which nothing in the page calls, records the
// end and leaves the demo's code for the browser's event loop (the page
// stays). rand() gives glibc's sequence so that the twinkles follow the
// desktop's.
// Main thread only.
#include <emscripten.h>

#include <cstdint>

#include "platform/audio.h"
#include "platform/glibc_rand.h"
#include "platform/process_end.h"
#include "web/web_platform.h"

uint32_t web_position = audio_no_position;  // written by web_tick only
bool web_end_reached = false;               // written by the end hooks and web_reset

uint32_t audio_position(uint32_t) { return web_position; }

void end_process(int)
{
    web_end_reached = true;
    emscripten_exit_with_live_runtime();
}

// The C library's rand, replaced for the whole program (emscripten's libc
// would give another sequence).
extern "C" int rand(void) { return glibc_rand(); }
