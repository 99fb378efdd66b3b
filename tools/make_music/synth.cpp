// Instrument synthesis. Tonal instruments are additive: each partial has a
// whole number of hertz, so one second of sound is exactly periodic and the
// sustain loop (the last second of the sample) joins without a click. Drums
// and effects are one-shot noise and sine sweeps through state-variable
// filters. The noise comes from a xorshift generator with fixed seeds, so the
// samples are the same on every run. Called by song.cpp and timing.cpp.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int rate = 44100;
constexpr double two_pi = 6.283185307179586;
constexpr double middle_c = 261.6255653005986;

struct noise_state {
    uint32_t x;
};

double noise(noise_state& s)
{
    s.x ^= s.x << 13;
    s.x ^= s.x >> 17;
    s.x ^= s.x << 5;
    return double(s.x) / 2147483648.0 - 1.0;
}

// Chamberlin state-variable filter; cutoff in Hz, damping 0..2.
struct svf {
    double low = 0, band = 0;
};

void svf_step(svf& f, double in, double cutoff, double damping, double& low, double& high, double& band)
{
    double k = 2.0 * std::sin(3.141592653589793 * std::min(cutoff, rate / 6.0) / rate);
    f.low += k * f.band;
    double h = in - f.low - damping * f.band;
    f.band += k * h;
    low = f.low;
    high = h;
    band = f.band;
}

std::vector<int16_t> to_pcm(const std::vector<double>& wave, double peak_target = 0.95)
{
    double peak = 1e-9;
    for (double v : wave) peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> pcm(wave.size());
    for (size_t i = 0; i < wave.size(); ++i) pcm[i] = int16_t(std::lround(wave[i] / peak * peak_target * 32767.0));
    return pcm;
}

it_sample one_shot(const char* name, const std::vector<double>& wave, int volume)
{
    it_sample s;
    s.name = name;
    s.pcm = to_pcm(wave);
    s.default_volume = volume;
    return s;
}

// A tonal instrument: voices of partials, each partial a whole number of
// hertz, so one second of sound is exactly periodic and the loop (the last
// second of the sample) joins without a click. Partial k starts brighter and
// settles towards the sustain level with a time constant that shortens with
// its frequency.
struct partial {
    int hz;
    double amp;
};

struct tone_recipe {
    const char* name;
    int base_hz;  // the pitch of the sample (its note C-5 is middle C)
    std::vector<partial> partials;
    double attack_s;
    double decay_s;        // time constant of the decay to the sustain
    double bright_start;   // extra weight of the upper partials at the attack
    double sustain_level;  // level of the loop relative to the attack
    double head_s;         // seconds before the loop
    int vibrato_hz;        // 0: none
    double vibrato_depth;  // relative frequency deviation
    int volume;
};

// Band-limited saw (or square with odd_only) partials of detuned voices:
// voice v at base + detunes[v] Hz with weight weights[v].
std::vector<partial> saw_partials(int base, const std::vector<int>& detunes, const std::vector<double>& weights,
                                  int count, double slope, bool odd_only)
{
    std::vector<partial> out;
    for (size_t v = 0; v < detunes.size(); ++v)
        for (int n = 1; n <= count; ++n) {
            if (odd_only && n % 2 == 0) continue;
            const int hz = (base + detunes[v]) * n;
            if (hz > 16000) break;
            out.push_back({hz, weights[v] / std::pow(double(n), slope)});
        }
    return out;
}

it_sample make_tone(const tone_recipe& r)
{
    const int head = int(r.head_s * rate);
    const int length = head + rate;
    std::vector<double> wave(length, 0.0);
    for (size_t k = 0; k < r.partials.size(); ++k) {
        const partial& q = r.partials[k];
        const double ratio = double(q.hz) / r.base_hz;
        const double w = two_pi * q.hz / rate;
        const double vib = r.vibrato_hz ? r.vibrato_depth * q.hz / r.vibrato_hz : 0.0;
        const double start_phase = 0.61 * double(k);
        const double decay = r.decay_s / std::sqrt(ratio);
        for (int i = 0; i < length; ++i) {
            const double t = double(std::min(i, head)) / rate;  // envelope frozen in the loop
            const double bright = 1.0 + r.bright_start * (ratio > 1.01 ? 1.0 : 0.0) * std::exp(-t / decay);
            const double level = r.sustain_level + (1.0 - r.sustain_level) * std::exp(-t / decay);
            double phase = w * i + start_phase;
            if (vib > 0) phase += vib * std::sin(two_pi * r.vibrato_hz * i / rate);
            wave[i] += q.amp * bright * level * std::sin(phase);
        }
    }
    const int attack = std::max(1, int(r.attack_s * rate));
    for (int i = 0; i < std::min(attack, length); ++i) wave[i] *= double(i) / attack;
    it_sample s;
    s.name = r.name;
    s.pcm = to_pcm(wave);
    s.c5_speed = uint32_t(std::lround(rate * middle_c / r.base_hz));
    s.default_volume = r.volume;
    s.loop = true;
    s.loop_begin = uint32_t(head);
    s.loop_end = uint32_t(length);
    return s;
}

it_sample make_kick()
{
    const int length = int(0.42 * rate);
    std::vector<double> wave(length);
    double phase = 0;
    noise_state ns{0x1234567u};
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        const double f = 46.0 + 110.0 * std::exp(-t / 0.035);
        phase += two_pi * f / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.16);
        const double click = noise(ns) * std::exp(-t / 0.003) * 0.4;
        wave[i] = std::tanh(1.6 * (body + click));
    }
    return one_shot("kick", wave, 64);
}

it_sample make_snare()
{
    const int length = int(0.32 * rate);
    std::vector<double> wave(length);
    noise_state ns{0x9e3779b9u};
    svf f;
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        double low, high, band;
        svf_step(f, noise(ns), 5000.0, 0.9, low, high, band);
        phase += two_pi * (185.0 + 60.0 * std::exp(-t / 0.02)) / rate;
        wave[i] = 0.55 * std::sin(phase) * std::exp(-t / 0.05) + 0.8 * (band + 0.4 * high) * std::exp(-t / 0.09);
    }
    return one_shot("snare", wave, 56);
}

it_sample make_hat(bool open)
{
    const int length = int((open ? 0.45 : 0.09) * rate);
    std::vector<double> wave(length);
    noise_state ns{open ? 0x51ed270bu : 0x2545f491u};
    svf f;
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        double low, high, band;
        svf_step(f, noise(ns), 7000.0, 0.6, low, high, band);
        wave[i] = high * std::exp(-t / (open ? 0.14 : 0.022));
    }
    return one_shot(open ? "open hat" : "hat", wave, open ? 30 : 32);
}

it_sample make_crash()
{
    const int length = int(2.2 * rate);
    std::vector<double> wave(length);
    noise_state ns{0x7f4a7c15u};
    svf f;
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        double low, high, band;
        svf_step(f, noise(ns), 5200.0, 0.5, low, high, band);
        wave[i] = (high + 0.3 * band) * std::exp(-t / 0.6) * std::min(1.0, t / 0.002);
    }
    return one_shot("crash", wave, 36);
}

// Noise through a band-pass that sweeps up, with a rising tone under it, for
// the builds before each cut: 22 rows of 120 ms.
it_sample make_riser()
{
    const double seconds = 22 * 0.12;
    const int length = int(seconds * rate);
    std::vector<double> wave(length);
    noise_state ns{0x0badf00du};
    svf f;
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        const double x = t / seconds;
        double low, high, band;
        svf_step(f, noise(ns), 300.0 * std::pow(30.0, x), 0.35, low, high, band);
        phase += two_pi * (220.0 * std::pow(4.0, x)) / rate;
        const double swell = x * x;
        const double tail = std::min(1.0, (seconds - t) / 0.01);
        wave[i] = (0.8 * band + 0.25 * std::sin(phase)) * swell * tail;
    }
    return one_shot("riser", wave, 44);
}

}  // namespace

it_sample synth_blip()
{
    tone_recipe r{"blip", 262, {{262, 1.0}}, 0.003, 0.05, 0.0, 0.0, 0.2, 0, 0.0, 48};
    it_sample s = make_tone(r);
    s.loop = false;  // one-shot: the sound dies away in the head
    s.pcm.resize(size_t(0.2 * rate));
    s.loop_begin = s.loop_end = 0;
    return s;
}

std::vector<it_sample> synth_all_samples()
{
    std::vector<it_sample> s;
    s.push_back(make_kick());
    s.push_back(make_snare());
    s.push_back(make_hat(false));
    s.push_back(make_hat(true));
    // bass: a warm saw that loses its top after the attack
    s.push_back(
        make_tone({"bass", 65, saw_partials(65, {0}, {1.0}, 24, 1.2, false), 0.004, 0.25, 1.2, 0.6, 0.5, 0, 0.0, 52}));
    // pad: three slightly detuned saws, the outer ones quieter, soft attack
    s.push_back(make_tone({"pad", 220, saw_partials(220, {-1, 0, 1}, {0.4, 1.0, 0.4}, 18, 1.5, false), 0.25, 1.5, 0.0,
                           0.8, 0.6, 0, 0.0, 36}));
    // lead: square-like with a touch of the octave, and vibrato
    s.push_back(make_tone(
        {"lead", 440, saw_partials(440, {0}, {1.0}, 15, 1.1, true), 0.01, 0.4, 0.6, 0.75, 0.4, 5, 0.005, 40}));
    // pluck for the arpeggios: bright attack, fast decay to a quiet loop
    s.push_back(make_tone(
        {"pluck", 440, saw_partials(440, {0}, {1.0}, 12, 1.0, false), 0.002, 0.12, 1.5, 0.04, 0.6, 0, 0.0, 34}));
    s.push_back(make_riser());
    s.push_back(make_crash());
    // bell for the intro, the chaos and the closing chord: inharmonic partials
    s.push_back(make_tone({"bell",
                           880,
                           {{880, 1.0}, {1760, 0.5}, {2429, 0.4}, {3582, 0.25}, {4752, 0.15}},
                           0.002,
                           0.6,
                           0.0,
                           0.05,
                           1.2,
                           0,
                           0.0,
                           34}));
    return s;
}
