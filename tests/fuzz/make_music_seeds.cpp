// make_music_seeds.cpp: writes the module seeds of corpus/music through the
// module writer: a one-pattern module with a looped sample and a handful of
// effects, and a three-order module with a skip, two samples and pitch
// effects. Built with the fuzz targets; run as
//   make_music_seeds <folder>
#include <cmath>
#include <cstdio>
#include <string>

#include "itwriter.h"

namespace {

it_sample wave(const char* name, int length, double cycles, bool loop)
{
    it_sample sample;
    sample.name = name;
    for (int i = 0; i < length; ++i)
        sample.pcm.push_back(int16_t(12000.0 * std::sin(6.283185307179586 * cycles * i / length)));
    sample.c5_speed = 8363;
    sample.loop = loop;
    sample.loop_end = loop ? uint32_t(length) : 0;
    return sample;
}

it_module small_module()
{
    it_module module;
    module.name = "seed one";
    module.samples.push_back(wave("sine", 64, 4, true));
    it_pattern pattern = make_pattern(32, 2);
    cell_at(pattern, 0, 0) = {60, 1, 64, 1, 3};     // A03: speed 3
    cell_at(pattern, 4, 1) = {67, 1, 32, 4, 0x0F};  // D0F: volume slide
    cell_at(pattern, 8, 0) = {it_note_off, 0, -1, 0, 0};
    cell_at(pattern, 12, 1) = {64, 1, 160, 0, 0};  // pan in the volume column
    cell_at(pattern, 31, 0) = {-1, 0, -1, 3, 0};   // C00: pattern break
    module.patterns.push_back(pattern);
    module.orders = {0};
    return module;
}

it_module three_orders()
{
    it_module module;
    module.name = "seed two";
    module.speed = 4;
    module.tempo = 140;
    module.samples.push_back(wave("square-ish", 256, 8, true));
    module.samples.push_back(wave("blip", 300, 30, false));
    for (int p = 0; p < 2; ++p) {
        it_pattern pattern = make_pattern(48, 4);
        for (int row = 0; row < 48; row += 6) {
            cell_at(pattern, row, row % 4) = {48 + row / 2 + p, 1 + (row / 6) % 2, 48, 0, 0};
            cell_at(pattern, row + 1, (row + 1) % 4) = {-1, 0, -1, 8, 0x44};  // H44: vibrato
            cell_at(pattern, row + 2, (row + 2) % 4) = {72, 2, -1, 7, 0x20};  // G20: portamento
        }
        cell_at(pattern, 47, 3) = {-1, 0, -1, 20, 0x90};  // T90: tempo
        module.patterns.push_back(pattern);
    }
    module.orders = {0, 254, 1, 0};
    return module;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_music_seeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = save_bytes(folder + "/one_pattern.it", write_it(small_module()));
    ok = save_bytes(folder + "/three_orders.it", write_it(three_orders())) && ok;
    return ok ? 0 : 1;
}
