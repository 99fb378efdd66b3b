// scene_probe_win_cut.cpp: the scene probe's view of the timeline in
// prism-weather-probed.exe (with scene_probe_win.c; -Wl,--wrap=_Z4tickv).
//
// Each tick runs as usual; when the scene it leaves behind differs from the
// one after the previous tick (the first tick counts as a change from none),
// one line "<seconds> cut=<scene> heard=<frame> driver=<name>" goes to the
// probe's log: the frame of the music being heard right after that tick
// (audio.h, counted from the music's start) and SDL's output driver. So a cut
// is seen at the tick that makes it, whether or not a frame is drawn before
// the next one.
//
// SCENE_PROBE_HOLD="<scene> <ticks>" holds one moment: once the scene is
// <scene> and its clock (scene_time) has been advanced by <ticks> ticks since
// it was last set to 0 (the cut's event resets it at every tick while the
// music stays on the cut's row), no tick runs any more, so every frame after
// it shows the same state (the demo then ends only by a key or a signal). A line "<seconds> held scene=<scene>
// ticks=<ticks>" marks it; probe_held says so to the frame wrapper.
//
// Timer thread, as tick; probe_held on any thread. Two cuts made by one tick
// (a tick more than a scene late) show as the second only.
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/audio/audio.h"
#include "state/demo_state.h"

extern "C" void probe_log_line(const char* text);  // scene_probe_win.c
extern "C" void __real__Z4tickv();                 // the timeline's tick()

namespace {

int scene_after_last_tick = 0;  // timer thread only
int hold_scene = -1, hold_ticks = 0;
int ticks_since_reset = 0;  // ticks since scene_time was last set to 0
float scene_time_after_last_tick = 0.0f;
bool hold_read = false;
std::atomic<bool> held{false};

void read_hold()
{
    hold_read = true;
    const char* text = std::getenv("SCENE_PROBE_HOLD");
    if (!text || std::sscanf(text, "%d %d", &hold_scene, &hold_ticks) != 2 || hold_ticks < 1) hold_scene = -1;
}

}  // namespace

extern "C" int probe_held() { return held.load() ? 1 : 0; }

extern "C" void __wrap__Z4tickv()
{
    if (!hold_read) read_hold();
    if (held.load()) return;
    __real__Z4tickv();
    const int scene = relaxed(demo_state.scene_id);
    char text[96];
    if (scene != scene_after_last_tick) {
        scene_after_last_tick = scene;
        std::snprintf(text, sizeof text, "cut=%d heard=%llu driver=%s", scene,
                      static_cast<unsigned long long>(audio_heard_frame()), audio_driver());
        probe_log_line(text);
    }
    // A tick adds 0.1 to scene_time; one that does not raise it reset it first.
    const float scene_time = relaxed(demo_state.scene_time);
    ticks_since_reset = scene_time > scene_time_after_last_tick ? ticks_since_reset + 1 : 1;
    scene_time_after_last_tick = scene_time;
    if (scene == hold_scene && ticks_since_reset == hold_ticks) {
        held.store(true);
        std::snprintf(text, sizeof text, "held scene=%d ticks=%d", scene, hold_ticks);
        probe_log_line(text);
    }
}
