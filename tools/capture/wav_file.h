// wav_file.h: the decoded music kept in memory and written as a WAV file.
//
// audio_store_sink (set as music_audio_sink) keeps every decoded sample as
// 16-bit stereo (clamped, rounded, no dither, so the same on every run);
// write_wav writes a stretch of it as a 44100 Hz 16-bit stereo WAV file.
// Capture main thread. Failures: write_wav returns false with a message and
// leaves what it wrote for the caller to remove.
#pragma once

#include <cstdint>
#include <string>

void audio_store_clear();
void audio_store_sink(int64_t first, const float* stereo, int frames);
int64_t audio_store_frames();  // sample frames kept so far

// Samples first .. first + count - 1 (silence past what was kept).
bool write_wav(const std::string& path, int64_t first, int64_t count, std::string& error);
