// Synthesis of the instruments of our music: every sample is computed here
// from oscillators, noise of a seeded generator and simple filters, as 16-bit
// mono PCM at 44100 Hz. Called by the composer (song.cpp) and the timing
// module (timing.cpp). Pure computation: it cannot fail.
#pragma once

#include "itwriter.h"

// Sample numbers (1-based, as in the pattern's sample column).
enum music_sample {
    smp_kick = 1,
    smp_snare,
    smp_hat,
    smp_open_hat,
    smp_bass,
    smp_pad,
    smp_lead,
    smp_pluck,
    smp_riser,
    smp_crash,
    smp_bell,
    smp_count_plus_one
};

// All the instruments, in the order of music_sample.
std::vector<it_sample> synth_all_samples();

// A short sine blip tuned so that C-5 is middle C.
it_sample synth_blip();
