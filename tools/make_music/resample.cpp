// Band-limited rate change: a polyphase table of Kaiser-windowed sinc
// filters, one for each of the output's positions between two input
// samples (to_rate / gcd of the rates of them), applied sample by sample.
#include "resample.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr int half_taps = 96;
constexpr double kaiser_beta = 8.0;
constexpr double pi = 3.141592653589793;

// The modified Bessel function of order 0, by its series.
double bessel_i0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

}  // namespace

std::vector<int16_t> resample_pcm(const std::vector<int16_t>& pcm, int from_rate, int to_rate, double cutoff_hz)
{
    if (to_rate == from_rate) return pcm;
    const long g = std::gcd(long(from_rate), long(to_rate));
    const long phases = to_rate / g, step = from_rate / g;  // output j sits at input j * step / phases
    const double fc = cutoff_hz / from_rate;                // cycles per input sample
    const double norm = bessel_i0(kaiser_beta);
    // table[phase][t]: the weight of input floor(position) - half_taps + 1 + t
    std::vector<double> table(size_t(phases) * 2 * half_taps);
    for (long phase = 0; phase < phases; ++phase) {
        const double frac = double(phase * step % phases) / double(phases);
        double sum = 0;
        for (int t = 0; t < 2 * half_taps; ++t) {
            const double x = frac - double(t - half_taps + 1);  // distance from the input sample
            const double r = x / half_taps;
            const double window = std::fabs(r) >= 1 ? 0.0 : bessel_i0(kaiser_beta * std::sqrt(1 - r * r)) / norm;
            const double sinc = x == 0 ? 2 * fc : std::sin(2 * pi * fc * x) / (pi * x);
            table[size_t(phase) * 2 * half_taps + size_t(t)] = sinc * window;
            sum += sinc * window;
        }
        for (int t = 0; t < 2 * half_taps; ++t) table[size_t(phase) * 2 * half_taps + size_t(t)] /= sum;
    }
    const size_t out_size = size_t(double(pcm.size()) * to_rate / from_rate);
    std::vector<int16_t> out(out_size);
    for (size_t j = 0; j < out_size; ++j) {
        const long position = long(j) * step / phases;  // floor of the input position
        const double* h = &table[size_t(long(j) % phases) * 2 * half_taps];
        double acc = 0;
        for (int t = 0; t < 2 * half_taps; ++t) {
            const long at = position - half_taps + 1 + t;
            if (at >= 0 && size_t(at) < pcm.size()) acc += h[t] * pcm[size_t(at)];
        }
        out[j] = int16_t(std::lround(std::clamp(acc, -32768.0, 32767.0)));
    }
    return out;
}
