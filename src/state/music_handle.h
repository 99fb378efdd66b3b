// music_handle.h: the playing module's handle in the audio layer.
//
// Written once by start_music (main thread), before the timer starts; read
// afterwards by the play call and by every tick. 0 when loading failed, which
// the audio layer treats as no music (position 0, nothing played).
#pragma once

#include <cstdint>

extern uint32_t music_handle;
