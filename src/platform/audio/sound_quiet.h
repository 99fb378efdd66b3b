// sound_quiet.h: the sound system's own messages kept off the terminal, one
// file per system: posix/sound_quiet.cpp (libasound, which prints its errors
// on stderr when SDL probes a machine without a sound card),
// win32/sound_quiet.cpp (nothing prints there).
//
// Main thread, before SDL's audio is initialised. Nothing happens when the
// library is missing.
#pragma once

void quiet_sound_system();
