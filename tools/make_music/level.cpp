// Renders a module with libopenmpt from start to end and measures its peak and
// the RMS of every order (both channels). Called by song.cpp for the gain and
// by the tests. Fails soft: a module that does not load gives loaded = false.
#include "level.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>

module_level measure_module(const std::vector<uint8_t>& bytes)
{
    module_level level;
    openmpt_module* mod = openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr,
                                                             nullptr, nullptr, nullptr, nullptr);
    if (!mod) return level;
    level.loaded = true;
    const int orders = openmpt_module_get_num_orders(mod);
    std::vector<double> sum(orders > 0 ? orders : 0, 0.0);
    std::vector<double> count(sum.size(), 0.0);
    const size_t block = 512;
    std::vector<float> buffer(block * 2);
    size_t frames_total = 0;
    for (;;) {
        // the order playing at the start of the block attributes the whole block
        const int order = openmpt_module_get_current_order(mod);
        const size_t got = openmpt_module_read_interleaved_float_stereo(mod, 44100, block, buffer.data());
        if (got == 0) break;
        frames_total += got;
        for (size_t i = 0; i < got * 2; ++i) {
            const double v = buffer[i];
            level.peak = std::fmax(level.peak, std::fabs(v));
            if (order >= 0 && size_t(order) < sum.size()) {
                sum[order] += v * v;
                count[order] += 1;
            }
        }
    }
    openmpt_module_destroy(mod);
    level.seconds = double(frames_total) / 44100.0;
    for (size_t i = 0; i < sum.size(); ++i)
        level.order_rms.push_back(count[i] > 0 ? std::sqrt(sum[i] / count[i]) : 0.0);
    return level;
}
