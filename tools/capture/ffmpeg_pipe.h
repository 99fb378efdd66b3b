// ffmpeg_pipe.h: Debian's ffmpeg, fed raw RGBA frames through a pipe, makes
// the MP4 (H.264 video, AAC audio from a WAV file written beforehand).
//
// ffmpeg is started with posix_spawnp and an argument list, never through a
// shell, so no path can change the command. ffmpeg_found looks for it on
// PATH first so that a missing ffmpeg gets a clear message. Capture main
// thread. Failures: false with a message; ffmpeg_abort kills and reaps a
// running ffmpeg (its output file is the caller's to remove).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool ffmpeg_found();
constexpr const char* ffmpeg_install_hint = "install it with: sudo apt-get install ffmpeg";

bool ffmpeg_start(int width, int height, const std::string& wav_path, const std::string& mp4_path, std::string& error);
bool ffmpeg_write_frame(const std::vector<uint8_t>& rgba, std::string& error);
bool ffmpeg_finish(std::string& error);  // closes the pipe, waits; true when ffmpeg succeeded
void ffmpeg_abort();
