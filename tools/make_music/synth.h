// Synthesis of the samples of our music: every sample is computed here from
// oscillators, noise of a seeded generator, simple filters and a reverb, as
// 16-bit PCM at 44100 Hz, mono or stereo. Called by the composer (song.cpp,
// instruments.cpp) and the timing module (timing.cpp). Pure computation: it
// cannot fail.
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
    smp_count_plus_one
};

// All the samples, in the order of music_sample.
std::vector<it_sample> synth_all_samples();

// A short sine blip tuned so that C-5 is middle C.
it_sample synth_blip();
