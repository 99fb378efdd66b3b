// Placeholder until the audio layer lands: no output, no music.
#include "platform/audio.h"

void audio_open_output(int) {}
uint32_t audio_load_music(const char*) { return 0; }
void audio_start() {}
void audio_play(uint32_t, int, int) {}
uint32_t audio_position(uint32_t) { return 0xFFFFFFFFu; }
