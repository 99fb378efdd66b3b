// Synthesis of the samples of our music: every sample is computed here from
// oscillators, noise of a seeded generator, simple filters and a reverb, at
// 44100 Hz, mono or stereo, and stored as 16-bit mono PCM (the left side) at
// the rate its band needs. A tonal sound that is played over several octaves
// has a sample per range of notes, each with only the partials that stay
// under 20 kHz at the top of its range. Called by the
// composer (song.cpp, instruments.cpp), the timing module (timing.cpp) and the
// tests. Pure computation: it cannot fail.
#pragma once

#include "itwriter.h"

// Sample numbers (1-based). The first word of each sample's name is its part
// in the measured report.
enum music_sample {
    smp_kick = 1,
    smp_snare,
    smp_hat,
    smp_open_hat,
    smp_crash,
    smp_reverse,
    smp_riser,
    smp_bass,
    smp_pad,
    smp_lead,
    smp_glass,
    smp_pluck,
    smp_bell,
    smp_ring,  // the closing chord, struck once and left to ring
    smp_count_plus_one
};

// The rates at which noise is stored: the kick; the snare and hats; the
// cymbals and effects (their C-5 plays each at its rate).
constexpr int synth_kick_rate = 22050;
constexpr int synth_noise_rate = 32000;
constexpr int synth_effect_rate = 24000;

// Every sample sounds no partial above this at the pitch it is played.
constexpr double synth_top_limit_hz = 20000;

// The samples: those of music_sample in its order (each the lowest range of
// its sound), then the upper ranges. top_hz: each sample's highest partial,
// vibrato included, as it sounds when the stored sample is played at 44100
// frames a second (its own pitch sounds it at its own rate: at 44100 /
// rate times that); 0 for noise (drums and effects), which is never played
// above its own pitch.
struct synth_set {
    std::vector<it_sample> samples;
    std::vector<double> top_hz;
};
synth_set synth_all_samples();

// The note-to-sample table (120 one-based sample numbers) of a sound: each
// note plays the sample of its range, or of the range `darker` ranges up,
// which has fewer partials (the top range's notes play the top range).
std::vector<int> synth_note_table(music_sample sound, int darker);

// A short sine blip tuned so that C-5 is middle C.
it_sample synth_blip();
