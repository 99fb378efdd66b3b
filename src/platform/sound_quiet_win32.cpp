// sound_quiet_win32.cpp: on Windows the sound drivers SDL opens (WASAPI,
// DirectSound, winmm) print nothing; there is nothing to silence (see
// sound_quiet.h).
#include "platform/sound_quiet.h"

void quiet_sound_system() {}
