// Placeholder composition: a chord per pattern on the pad.
#include "make_music.h"
#include "synth.h"
#include "level.h"

#include <cmath>

it_module compose_music() {
    it_module m;
    m.name = "demo music";
    m.speed = 6;
    m.tempo = 125;
    m.channel_pan = {32, 20, 44};
    m.samples = synth_all_samples();
    const int roots[4] = {57, 53, 48, 55};
    for (int order = 0; order < 19; ++order) {
        it_pattern p = make_pattern(64, 3);
        const int root = roots[order % 4];
        cell_at(p, 0, 0) = it_cell{root - 24, smp_bass, 48, 0, 0};
        cell_at(p, 0, 1) = it_cell{root, smp_pad, 40, 0, 0};
        cell_at(p, 0, 2) = it_cell{root + (order % 4 == 0 ? 3 : 4), smp_pad, 40, 0, 0};
        m.patterns.push_back(p);
        m.orders.push_back(order);
    }
    return m;
}

std::vector<uint8_t> music_bytes() {
    it_module m = compose_music();
    std::vector<uint8_t> bytes = write_it(m);
    const double target = std::pow(10.0, -2.0 / 20.0);
    for (int pass = 0; pass < 8; ++pass) {
        const module_level level = measure_module(bytes);
        if (!level.loaded || level.peak <= target) break;
        int gv = int(std::floor(m.global_volume * target / level.peak));
        if (gv >= m.global_volume) gv = m.global_volume - 1;
        m.global_volume = gv < 1 ? 1 : gv;
        bytes = write_it(m);
    }
    return bytes;
}
