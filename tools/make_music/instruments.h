// The instruments of our music: which sample each plays (per range of notes
// for the sounds that have several), its volume and filter envelopes, its
// new-note action and fadeout. Called by the composer
// (song.cpp). Pure data: it cannot fail.
#pragma once

#include <vector>

#include "itwriter.h"

// Instrument numbers (1-based, as in the pattern's instrument column).
enum music_instrument {
    ins_kick = 1,
    ins_snare,
    ins_hat,
    ins_open_hat,
    ins_crash,
    ins_reverse,
    ins_riser,
    ins_bass,
    ins_pad,
    ins_lead,
    ins_echo,  // the lead's samples of a range higher (fewer partials; the top range its own), for its echoes
    ins_glass,
    ins_pluck,
    ins_bell,
    ins_ring,     // the closing chord
    ins_pad_end,  // the pad in the last bar: released notes fade in half a second
    ins_count_plus_one
};

// All the instruments, in the order of music_instrument.
std::vector<it_instrument> music_instruments();
