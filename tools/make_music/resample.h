// Band-limited change of sample rate for the music's samples: each sound is
// synthesised at 44100 Hz and stored at the rate its band needs. A
// Kaiser-windowed sinc (96 taps of the input rate on each side, about 80 dB
// of stop band) takes out what lies above the cutoff, then the signal is
// read at the new rate. Called by synth.cpp; pure computation, it cannot
// fail. Limits: rates are whole numbers of hertz, at most the input's; the
// first and last 96 input samples see silence beyond the ends.
#pragma once

#include <cstdint>
#include <vector>

// pcm at from_rate, as floor(size * to_rate / from_rate) samples at to_rate,
// with nothing above cutoff_hz (which must lie below to_rate / 2).
std::vector<int16_t> resample_pcm(const std::vector<int16_t>& pcm, int from_rate, int to_rate, double cutoff_hz);
