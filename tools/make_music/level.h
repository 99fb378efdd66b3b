// Loudness of a module as libopenmpt renders it (44100 Hz, stereo float,
// default settings, played once). Used by the composer to set the global
// volume and by the tests. A module that libopenmpt cannot load yields a
// level with loaded = false.
#pragma once

#include <cstdint>
#include <vector>

struct module_level {
    bool loaded = false;
    double peak = 0;                // largest absolute sample value
    double seconds = 0;             // rendered length
    std::vector<double> order_rms;  // RMS of the frames rendered in each order
};

module_level measure_module(const std::vector<uint8_t>& bytes);
