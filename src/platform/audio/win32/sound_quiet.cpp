// win32/sound_quiet.cpp: on Windows the sound drivers SDL opens (WASAPI,
// DirectSound, winmm) print nothing; there is nothing to silence (see
// sound_quiet.h).
#include "platform/audio/sound_quiet.h"

void quiet_sound_system() {}
