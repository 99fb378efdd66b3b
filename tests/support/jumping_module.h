// jumping_module.h: a module that jumps and loops, for the timeline's tests
// on the desktop (test_timeline_jumps) and in the page (web_jumping_module,
// scripts/web test), and the rows it plays, worked out from its effects.
//
// It plays 9.8 ms rows, about two per 20 ms tick, so most rows are only seen
// through the catch-up:
//   order 0, row 0: C00, on to order 1;
//   order 1, row 10: C05, past the veil (1, 42) and the cut (2, 0) to (2, 5);
//   order 2, row 12: B04, past the veil (3, 42) to the cut to scene 3 (4, 0);
//   order 4, row 1: C28, to (5, 40);
//   order 5, rows 40 to 44 looped twice (SB0, SB1), the veil (5, 42) in both;
//   order 5, row 45: C00, to the cut to scene 4 (6, 0);
//   order 6, row 1: B12 and C26, to the end of the timeline (18, 38).
// Played through the timeline it shows scenes 1, 3 and 4 (never 2: its cut
// is jumped over) and ends with the veil out of the cut to scene 4.
// Header only; needs the module writer (tools/itwriter).
#pragma once

#include <cstdint>
#include <vector>

#include "driver/timeline.h"
#include "itwriter.h"

inline it_module jumping_module()
{
    enum { effect_b = 2, effect_c = 3, effect_s = 19 };
    const auto put_effect = [](it_pattern& pattern, int row, int channel, int effect, int param) {
        cell_at(pattern, row, channel).effect = effect;
        cell_at(pattern, row, channel).param = param;
    };
    it_module module;
    module.speed = 1;
    module.tempo = 255;
    it_sample tone;
    tone.name = "tone";
    for (int i = 0; i < 400; ++i) tone.pcm.push_back(int16_t(i % 40 < 20 ? 4000 : -4000));
    tone.loop = true;
    tone.loop_end = 400;
    module.samples.push_back(tone);
    for (int order = 0; order <= 18; ++order) {
        it_pattern pattern = make_pattern(64, 2);
        cell_at(pattern, 0, 0).note = 60;
        cell_at(pattern, 0, 0).sample = 1;
        module.patterns.push_back(pattern);
        module.orders.push_back(order);
    }
    put_effect(module.patterns[0], 0, 1, effect_c, 0);
    put_effect(module.patterns[1], 10, 1, effect_c, 5);
    put_effect(module.patterns[2], 12, 1, effect_b, 4);
    put_effect(module.patterns[4], 1, 1, effect_c, 40);
    put_effect(module.patterns[5], 40, 1, effect_s, 0xB0);
    put_effect(module.patterns[5], 44, 1, effect_s, 0xB1);
    put_effect(module.patterns[5], 45, 1, effect_c, 0);
    put_effect(module.patterns[6], 1, 0, effect_b, 18);
    put_effect(module.patterns[6], 1, 1, effect_c, 38);
    return module;
}

// The rows the module plays, in play order (music_position's packing).
inline std::vector<uint32_t> jumping_module_rows()
{
    std::vector<uint32_t> rows;
    const auto play = [&rows](uint32_t order, uint32_t first, uint32_t last) {
        for (uint32_t row = first; row <= last; ++row) rows.push_back(music_position(order, row));
    };
    play(0, 0, 0);
    play(1, 0, 10);
    play(2, 5, 12);
    play(4, 0, 1);
    play(5, 40, 44);
    play(5, 40, 45);
    play(6, 0, 1);
    play(18, 38, 63);
    return rows;
}

// The scenes the timeline shows on it, in order.
inline std::vector<int32_t> jumping_module_scenes() { return {1, 3, 4}; }
