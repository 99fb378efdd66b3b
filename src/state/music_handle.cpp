// music_handle.cpp: the one definition of the playing module's handle.
#include "state/music_handle.h"

uint32_t music_handle;  // written by start_music only
