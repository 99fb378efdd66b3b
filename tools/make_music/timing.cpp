// The timing module: the timeline of the demo in under 30 seconds, for tests
// that run the driver against a real module. 40 ms rows (speed 2, tempo 125)
// so that a 20 ms tick sees every row. Each order has a pattern of its own:
// 32 rows in the even orders and in order 17, 44 rows in the odd orders 1 to
// 15 (row 42 is a veil row), 40 rows in order 18 (row 38 ends the demo).
// A blip marks row 0 of every order, a higher one row 42 of the odd orders.
//
// The ending module: the same rows and blips, but order 0 runs 200 rows (8 s,
// a blip every 8 rows) and orders 1 to 17 break to the next order after their
// row 0, so order 18, row 38 comes 10.2 s from the start: every scene still
// cuts in, for a moment, and the demo ends, for the end-to-end tests that wait
// for the end.
// Called by make_music and the tests; cannot fail.
#include "make_music.h"
#include "synth.h"

namespace {

// A module of 40 ms rows (speed 2, tempo 125) on one centred channel, with
// the blip as its only sample and no pattern yet.
it_module blip_module(const char* name)
{
    it_module m;
    m.name = name;
    m.speed = 2;
    m.tempo = 125;
    m.channel_pan = {32};
    m.samples.push_back(synth_blip());
    return m;
}

}  // namespace

it_module compose_timing()
{
    it_module m = blip_module("timing");
    for (int order = 0; order <= 18; ++order) {
        int rows = 32;
        if (order % 2 == 1 && order <= 15) rows = 44;
        if (order == 18) rows = 40;
        it_pattern p = make_pattern(rows, 1);
        cell_at(p, 0, 0) = it_cell{48 + order, 1, 40, 0, 0};
        if (rows > 42) cell_at(p, 42, 0) = it_cell{84, 1, 40, 0, 0};
        m.patterns.push_back(p);
        m.orders.push_back(order);
    }
    return m;
}

std::vector<uint8_t> timing_bytes() { return write_it(compose_timing()); }

it_module compose_end_module()
{
    constexpr int pattern_break = 3;  // effect C: C00 goes on at row 0 of the next order
    it_module m = blip_module("ending");
    for (int order = 0; order <= 18; ++order) {
        const int rows = order == 0 ? 200 : order == 18 ? 40 : 32;
        it_pattern p = make_pattern(rows, 1);
        const bool cut_short = order >= 1 && order <= 17;
        cell_at(p, 0, 0) = it_cell{48 + order, 1, 40, cut_short ? pattern_break : 0, 0};
        if (order == 0)
            for (int row = 8; row < rows; row += 8) cell_at(p, row, 0) = it_cell{60, 1, 40, 0, 0};
        m.patterns.push_back(p);
        m.orders.push_back(order);
    }
    return m;
}

std::vector<uint8_t> end_module_bytes() { return write_it(compose_end_module()); }
