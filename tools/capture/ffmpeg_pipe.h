// ffmpeg_pipe.h: Debian's ffmpeg, fed raw RGBA frames through a pipe, makes
// the video (as a preset says: H.264 and AAC in MP4, or FFV1 and FLAC in
// Matroska, the audio from a WAV file written beforehand); ffmpeg_run runs
// it on files (measuring loudness, joining pieces).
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

#include "presets.h"

bool ffmpeg_found();
constexpr const char* ffmpeg_install_hint = "install it with: sudo apt-get install ffmpeg";

// Raw RGBA frames of width x height at 60 a second, encoded as the preset
// says into output_path, with the audio of wav_path (none when it is empty:
// one piece of a parallel capture).
bool ffmpeg_start(int width, int height, const Preset& preset, const std::string& wav_path,
                  const std::string& output_path, std::string& error);
bool ffmpeg_write_frame(const std::vector<uint8_t>& rgba, std::string& error);
bool ffmpeg_finish(std::string& error);  // closes the pipe, waits; true when ffmpeg succeeded
void ffmpeg_abort();

// Runs "ffmpeg -hide_banner -nostdin -y" with `arguments` to its end and
// keeps what it printed on stderr in `messages`; true when it succeeded.
// An interruption stops it (false, "interrupted").
bool ffmpeg_run(const std::vector<std::string>& arguments, std::string& messages, std::string& error);
