// loudness.h: the video's audio brought to a loudness target by one gain.
//
// normalise_loudness measures the WAV with ffmpeg's loudnorm (EBU R128:
// integrated loudness, loudness range, true peak), then runs loudnorm again
// with those measures and linear=true, which applies a single gain and keeps
// the music's own dynamics (one pass would adjust the gain as it goes and
// flatten them). The target is -14 LUFS integrated with true peaks at most
// -1 dBTP; when reaching -14 by one gain would take the peaks above -1 dBTP,
// the target is lowered so that they land just below it. The result is
// written at 44100 Hz, 16-bit (loudnorm works at 192 kHz inside; the rate
// is set explicitly). Capture main thread. Failures: false with a message
// (ffmpeg failed, silent audio, loudnorm could not stay linear).
#pragma once

#include <string>

constexpr double loudness_target = -14.0;  // LUFS, integrated
constexpr double peak_ceiling = -1.0;      // dBTP

// `summary`: one line saying what was measured and the gain applied.
bool normalise_loudness(const std::string& wav_in, const std::string& wav_out, std::string& summary,
                        std::string& error);
