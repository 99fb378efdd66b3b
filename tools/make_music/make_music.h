// The music generator's entry points: the demo's composed music and the two
// short modules used by the tests, each as an it_module and as the finished
// bytes of its .it file. Called by the make_music program and by the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "itwriter.h"
#include "synth.h"

// The composed piece: 19 orders of 64 rows at speed 6, tempo 125, with the
// given samples (synth_all_samples) or with its own.
it_module compose_music(const synth_set& sounds);
it_module compose_music();

// compose_music written out, its mix volume set so that the rendered
// peak stays below -1 dBFS.
std::vector<uint8_t> music_bytes();

// The timing module: 19 orders at speed 2, tempo 125 (40 ms rows), short
// patterns, one blip at the start of every order and on row 42 of the odd
// orders 1 to 15.
it_module compose_timing();
std::vector<uint8_t> timing_bytes();

// The ending module: the timing module's rows with order 0 lengthened to 200
// rows and orders 1 to 17 cut to their row 0 (a pattern break), so the demo
// ends at order 18, row 38 after 10.2 s.
it_module compose_end_module();
std::vector<uint8_t> end_module_bytes();
