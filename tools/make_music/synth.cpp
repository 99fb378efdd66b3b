// Sample synthesis. Tonal samples are additive: each partial has a whole
// number of hertz, so one second of sound is exactly periodic and a loop of
// one second joins without a click. Held sounds (pads, leads) have a head
// (attack and decay), a one-second sustain loop, and a release with the tail
// of a reverb that ran over the whole sound: by the loop the reverb has
// settled, so the loop is periodic with its reverb in it. The sounds are made
// in stereo (voices detuned by whole hertz and placed left and right, noise of
// different seeds on each side, the reverb) and stored as their left side,
// each at the rate its band needs (store). Drums and effects are
// one-shot noise, square clusters and sine sweeps through state-variable
// filters. The noise comes from a xorshift generator with fixed seeds, so the
// samples are the same on every run. Called by the composer and timing.cpp.
#include "synth.h"

#include "resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int rate = 44100;
constexpr double two_pi = 6.283185307179586;
constexpr double middle_c = 261.6255653005986;
// time constant of the closing chord's fundamentals
constexpr double ring_decay_s = 0.58;
// where the low-pass of the noise sounds takes their top off
constexpr double hat_top_hz = 9000, cymbal_top_hz = 8000, snare_top_hz = 8000;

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

// Fourth-order Butterworth low-pass (two bilinear-transform biquads), run in
// place: it takes the top octave off noise.
void low_pass(std::vector<double>& x, double cutoff)
{
    const double k = std::tan(3.141592653589793 * cutoff / rate);
    const double q[2] = {0.5411961001461970, 1.3065629648763766};  // 1 / (2 cos) of the pole angles
    for (double qi : q) {
        const double norm = 1.0 / (1.0 + k / qi + k * k);
        const double b0 = k * k * norm, b1 = 2.0 * b0, b2 = b0;
        const double a1 = 2.0 * (k * k - 1.0) * norm, a2 = (1.0 - k / qi + k * k) * norm;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
}

uint32_t c5_speed_for(double base_hz) { return uint32_t(std::lround(rate * middle_c / base_hz)); }

// The ranges of the sounds played over several octaves: the highest note of
// each. Each range's sample is made at the pitch of its highest note, so
// that every note plays its sample at its own rate or slower: no partial
// rises above what the sample holds, and the player's resampler never has
// to take partials out. A sound not listed has one sample for every note.
struct sound_ranges {
    music_sample sound;
    std::vector<int> top_notes;
};

const sound_ranges ranges[] = {
    {smp_pad, {57, 65}}, {smp_lead, {71, 83, 95}}, {smp_glass, {71, 83}}, {smp_pluck, {76, 88}}, {smp_bell, {81, 93}},
};

const sound_ranges* ranges_of(music_sample sound)
{
    for (const sound_ranges& r : ranges)
        if (r.sound == sound) return &r;
    return nullptr;
}

// The pitch of a range's sample: its highest note, rounded up to an even
// number of hertz (so that a voice an octave below is a whole number too).
int range_base_hz(int top_note)
{
    const double hz = middle_c * std::pow(2.0, (top_note - 60) / 12.0);
    return 2 * int(std::ceil(hz / 2.0));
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

// Adds one partial of hz hertz to wave: it starts brighter by `bright` and
// settles from full level to `sustain` with the time constant `decay`; its
// envelope holds from sample `head` on, so the rest is exactly periodic.
void add_partial(std::vector<double>& wave, int head, int hz, double amp, double decay, double bright, double sustain,
                 int vibrato_hz, double vibrato_depth, double start_phase)
{
    const double w = two_pi * hz / rate;
    const double vib = vibrato_hz ? vibrato_depth * hz / vibrato_hz : 0.0;
    for (size_t i = 0; i < wave.size(); ++i) {
        const double t = double(std::min(int(i), head)) / rate;  // envelope frozen in the loop
        const double b = 1.0 + bright * std::exp(-t / decay);
        const double level = sustain + (1.0 - sustain) * std::exp(-t / decay);
        double phase = w * double(i) + start_phase;
        if (vib > 0) phase += vib * std::sin(two_pi * vibrato_hz * double(i) / rate);
        wave[i] += amp * b * level * std::sin(phase);
    }
}

it_sample make_tone(const tone_recipe& r)
{
    const int head = int(r.head_s * rate);
    const int length = head + rate;
    std::vector<double> wave(length, 0.0);
    for (size_t k = 0; k < r.partials.size(); ++k) {
        const partial& q = r.partials[k];
        const double ratio = double(q.hz) / r.base_hz;
        add_partial(wave, head, q.hz, q.amp, r.decay_s / std::sqrt(ratio), r.bright_start * (ratio > 1.01 ? 1.0 : 0.0),
                    r.sustain_level, r.vibrato_hz, r.vibrato_depth, 0.61 * double(k));
    }
    const int attack = std::max(1, int(r.attack_s * rate));
    for (int i = 0; i < std::min(attack, length); ++i) wave[i] *= double(i) / attack;
    it_sample s;
    s.name = r.name;
    s.pcm = to_pcm(wave);
    s.c5_speed = c5_speed_for(r.base_hz);
    s.default_volume = r.volume;
    s.loop = true;
    s.loop_begin = uint32_t(head);
    s.loop_end = uint32_t(length);
    return s;
}

// ---- stereo sounds ----

struct stereo {
    std::vector<double> l, r;
};

stereo make_stereo(size_t length) { return stereo{std::vector<double>(length, 0.0), std::vector<double>(length, 0.0)}; }

// Both sides to 16-bit PCM at one gain, the louder side peaking at 0.95.
void to_stereo_pcm(const stereo& s, it_sample& out)
{
    double peak = 1e-9;
    for (size_t i = 0; i < s.l.size(); ++i) peak = std::max({peak, std::fabs(s.l[i]), std::fabs(s.r[i])});
    out.pcm.resize(s.l.size());
    out.right.resize(s.r.size());
    for (size_t i = 0; i < s.l.size(); ++i) {
        out.pcm[i] = int16_t(std::lround(s.l[i] / peak * 0.95 * 32767.0));
        out.right[i] = int16_t(std::lround(s.r[i] / peak * 0.95 * 32767.0));
    }
}

// A stereo sample of the sound, at its default volume.
it_sample stereo_sample(const char* name, const stereo& s, int volume)
{
    it_sample out;
    out.name = name;
    to_stereo_pcm(s, out);
    out.default_volume = volume;
    return out;
}

// Equal-power pan gains for pan -1 (left) .. 1 (right).
double pan_left(double pan) { return std::cos((pan + 1.0) * 3.141592653589793 / 4.0); }
double pan_right(double pan) { return std::sin((pan + 1.0) * 3.141592653589793 / 4.0); }

// A reverb of eight damped feedback combs and four all-passes per side (the
// right side's delays a little longer, so the sides decorrelate). Its wet
// signal is added to the sound at `wet` times the dry sound's energy.
// feedback sets the decay (0.84: about 1.2 s to -60 dB), damp the darkening.
void add_reverb(stereo& s, double wet, double feedback, double damp)
{
    const int comb_delay[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    const int pass_delay[4] = {556, 441, 341, 225};
    stereo out = make_stereo(s.l.size());
    for (int side = 0; side < 2; ++side) {
        const std::vector<double>& in = side == 0 ? s.l : s.r;
        std::vector<double>& y = side == 0 ? out.l : out.r;
        const int spread = side == 0 ? 0 : 23;
        for (int c = 0; c < 8; ++c) {
            std::vector<double> buf(size_t(comb_delay[c] + spread), 0.0);
            double store = 0;
            size_t pos = 0;
            for (size_t i = 0; i < in.size(); ++i) {
                const double o = buf[pos];
                store = o * (1.0 - damp) + store * damp;
                buf[pos] = 0.5 * (s.l[i] + s.r[i]) + store * feedback;
                pos = pos + 1 == buf.size() ? 0 : pos + 1;
                y[i] += o;
            }
        }
        for (int a = 0; a < 4; ++a) {
            std::vector<double> buf(size_t(pass_delay[a] + spread), 0.0);
            size_t pos = 0;
            for (double& v : y) {
                const double b = buf[pos];
                buf[pos] = v + b * 0.5;
                v = b - v;
                pos = pos + 1 == buf.size() ? 0 : pos + 1;
            }
        }
    }
    double dry_energy = 0, wet_energy = 0;
    for (size_t i = 0; i < s.l.size(); ++i) {
        dry_energy += s.l[i] * s.l[i] + s.r[i] * s.r[i];
        wet_energy += out.l[i] * out.l[i] + out.r[i] * out.r[i];
    }
    const double gain = wet_energy > 0 ? std::sqrt(wet * dry_energy / wet_energy) : 0.0;
    for (size_t i = 0; i < s.l.size(); ++i) {
        s.l[i] += gain * out.l[i];
        s.r[i] += gain * out.r[i];
    }
}

// A voice of a held sound: at a multiple of the base pitch (an octave above
// or below, or the same), detuned by whole hertz, placed in the stereo field.
struct voice {
    double multiple;
    int detune_hz;
    double pan;  // -1 left .. 1 right
    double weight;
};

struct held_recipe {
    const char* name;
    int base_hz;  // the sample's pitch (its C-5 plays middle C)
    std::vector<voice> voices;
    int partials;
    double slope;  // partial n weighs 1 / n^slope
    bool odd_only;
    double attack_s;
    double decay_s;        // time constant of the decay to the sustain
    double bright_start;   // extra weight of the upper partials at the attack
    double sustain_level;  // level of the loop relative to the attack
    int vibrato_hz;        // 0: none
    double vibrato_depth;  // relative frequency deviation
    double head_s;         // seconds before the loop (long enough for the reverb to settle)
    double release_s;      // time constant of the release after the loop
    double tail_s;         // seconds after the loop
    double reverb;         // wet energy relative to dry, 0: none
    int volume;
    double max_hz = 10000;  // no partial above this
};

// A held sound: head, one-second sustain loop, release and reverb tail; top:
// its highest partial, vibrato included.
it_sample make_held(const held_recipe& r, double& top)
{
    top = 0;
    const int head = int(std::lround(r.head_s * rate));
    const int loop_end = head + rate;
    const int length = loop_end + int(r.tail_s * rate);
    const int attack = std::max(1, int(r.attack_s * rate));
    stereo s = make_stereo(size_t(length));
    std::vector<double> wave(size_t(length), 0.0);
    for (size_t v = 0; v < r.voices.size(); ++v) {
        std::fill(wave.begin(), wave.end(), 0.0);
        const int f0 = int(std::lround(r.base_hz * r.voices[v].multiple)) + r.voices[v].detune_hz;
        for (int n = 1; n <= r.partials; ++n) {
            if (r.odd_only && n % 2 == 0) continue;
            const int hz = f0 * n;
            if (hz > r.max_hz) break;
            top = std::max(top, hz * (1.0 + r.vibrato_depth));
            add_partial(wave, head, hz, r.voices[v].weight / std::pow(double(n), r.slope),
                        r.decay_s / std::sqrt(double(n)), r.bright_start * (n > 1 ? 1.0 : 0.0), r.sustain_level,
                        r.vibrato_hz, r.vibrato_depth, 0.61 * double(n) + 1.7 * double(v));
        }
        const double gl = pan_left(r.voices[v].pan), gr = pan_right(r.voices[v].pan);
        for (int i = 0; i < length; ++i) {
            double env = i < attack ? double(i) / attack : 1.0;
            if (i >= loop_end) env *= std::exp(-double(i - loop_end) / (r.release_s * rate));
            s.l[size_t(i)] += gl * env * wave[size_t(i)];
            s.r[size_t(i)] += gr * env * wave[size_t(i)];
        }
    }
    if (r.reverb > 0) add_reverb(s, r.reverb, 0.84, 0.3);
    // the last 150 ms of the tail fade to zero
    const int fade = int(0.15 * rate);
    for (int i = std::max(loop_end, length - fade); i < length; ++i) {
        const double g = double(length - i) / fade;
        s.l[size_t(i)] *= g;
        s.r[size_t(i)] *= g;
    }
    it_sample out = stereo_sample(r.name, s, r.volume);
    out.c5_speed = c5_speed_for(r.base_hz);
    out.sustain_loop = true;
    out.sustain_begin = uint32_t(head);
    out.sustain_end = uint32_t(loop_end);
    return out;
}

// A bass: one saw, mono, with a plain loop (its instrument shapes the release
// and the filter).
it_sample make_bass(double& top)
{
    tone_recipe r{"bass", 55, saw_partials(55, {0}, {1.0}, 60, 1.0, false), 0.003, 0.2, 0.6, 0.8, 0.4, 0, 0.0, 64};
    top = 0;
    for (const partial& q : r.partials) top = std::max(top, double(q.hz));
    return make_tone(r);
}

// A plucked string: bright saw partials that die away, the higher ones first,
// two voices a hertz apart on the two sides, with a reverb tail.
it_sample make_pluck(int base, double& top)
{
    top = 0;
    const int length = int(1.6 * rate);
    stereo s = make_stereo(size_t(length));
    const int detune[2] = {-1, 1};
    for (int side = 0; side < 2; ++side) {
        std::vector<double>& out = side == 0 ? s.l : s.r;
        for (int n = 1; n <= 24; ++n) {
            const double hz = double((base + detune[side]) * n);
            if (hz > 10000.0) break;
            top = std::max(top, hz);
            const double decay = 0.35 / std::pow(double(n), 0.7);
            for (int i = 0; i < length; ++i) {
                const double t = double(i) / rate;
                out[size_t(i)] += std::sin(two_pi * hz * t + 0.4 * n) * std::exp(-t / decay) / n;
            }
        }
        for (int i = 0; i < 40; ++i) out[size_t(i)] *= double(i) / 40.0;
    }
    add_reverb(s, 0.35, 0.8, 0.3);
    it_sample out = stereo_sample("pluck", s, 38);
    out.global_volume = 32;
    out.c5_speed = c5_speed_for(base);
    return out;
}

// A bell: inharmonic partials, a little wider apart on the right, and a long
// reverb tail.
it_sample make_bell(int base, double& top)
{
    top = 0;
    const int length = int(3.0 * rate);
    stereo s = make_stereo(size_t(length));
    const double ratio[5] = {1.0, 2.0, 2.76, 4.07, 5.4};
    const double weight[5] = {1.0, 0.5, 0.4, 0.25, 0.15};
    for (int side = 0; side < 2; ++side) {
        std::vector<double>& out = side == 0 ? s.l : s.r;
        for (int k = 0; k < 5; ++k) {
            const double hz = base * ratio[k] * (side == 0 ? 1.0 : 1.0 + 0.0015 * k);
            top = std::max(top, hz);
            const double decay = 1.2 / (1.0 + k);
            for (int i = 0; i < length; ++i) {
                const double t = double(i) / rate;
                out[size_t(i)] +=
                    weight[k] * std::sin(two_pi * hz * t) * std::exp(-t / decay) * std::min(1.0, t / 0.002);
            }
        }
    }
    add_reverb(s, 0.5, 0.84, 0.2);
    it_sample out = stereo_sample("bell", s, 40);
    out.global_volume = 50;
    out.c5_speed = c5_speed_for(base);
    return out;
}

it_sample make_kick()
{
    const int length = int(0.45 * rate);
    std::vector<double> wave(size_t(length), 0.0);
    double phase = 0;
    noise_state ns{0x1234567u};
    svf f;
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        const double hz = 48.0 + 120.0 * std::exp(-t / 0.03);
        phase += two_pi * hz / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.11);
        double low, high, band;
        svf_step(f, noise(ns), 3500.0, 1.0, low, high, band);
        const double click = band * std::exp(-t / 0.004) * 0.5;
        wave[size_t(i)] = std::tanh(3.0 * (body + click));
    }
    for (int i = length - 200; i < length; ++i) wave[size_t(i)] *= double(length - i) / 200.0;
    return one_shot("kick", wave, 64);
}

// A snare with body: two drum modes around 190 and 330 Hz under a noise
// band of about 1 to 5 kHz, and a short room on both sides.
it_sample make_snare()
{
    const int length = int(0.7 * rate);
    stereo s = make_stereo(size_t(length));
    noise_state ns{0x9e3779b9u};
    svf band_filter, high_filter;
    double p1 = 0, p2 = 0;
    for (int i = 0; i < length; ++i) {
        const double t = double(i) / rate;
        p1 += two_pi * (190.0 + 50.0 * std::exp(-t / 0.015)) / rate;
        p2 += two_pi * 330.0 / rate;
        const double body = (std::sin(p1) + 0.5 * std::sin(p2)) * std::exp(-t / 0.09);
        double low, high, band, low2, high2, band2;
        const double n = noise(ns);
        svf_step(band_filter, n, 2500.0, 1.3, low, high, band);
        svf_step(high_filter, n, 6000.0, 0.8, low2, high2, band2);
        const double rattle = (0.9 * band + 0.15 * high2) * std::exp(-t / 0.13);
        const double v = std::tanh(1.8 * (0.75 * body + rattle));  // saturated: more body for its peak
        s.l[size_t(i)] = v;
        s.r[size_t(i)] = v;
    }
    low_pass(s.l, snare_top_hz);
    low_pass(s.r, snare_top_hz);
    add_reverb(s, 0.18, 0.72, 0.35);
    for (int i = length - 400; i < length; ++i) {
        s.l[size_t(i)] *= double(length - i) / 400.0;
        s.r[size_t(i)] *= double(length - i) / 400.0;
    }
    return stereo_sample("snare", s, 60);
}

// Metal: six square waves at inharmonic frequencies (times `scale`), plus
// noise, through a band-pass and a high-pass, and a low-pass at `top` that
// keeps the hiss of the top octave off. Each side has its own noise and its
// squares a little apart, so the cymbals are wide.
stereo metal(int length, double scale, double decay_s, double noise_mix, uint32_t seed, double cutoff, double top)
{
    const double hz[6] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    stereo s = make_stereo(size_t(length));
    for (int side = 0; side < 2; ++side) {
        std::vector<double>& out = side == 0 ? s.l : s.r;
        noise_state ns{seed + 977u * uint32_t(side)};
        svf band_filter, high_filter;
        for (int i = 0; i < length; ++i) {
            const double t = double(i) / rate;
            double cluster = 0;
            for (int k = 0; k < 6; ++k) {
                const double f = hz[k] * scale * (1.0 + 0.004 * side * (k + 1));
                cluster += std::fmod(f * t, 1.0) < 0.5 ? 1.0 : -1.0;
            }
            const double x = cluster / 6.0 + noise_mix * noise(ns);
            double low, high, band, low2, high2, band2;
            svf_step(band_filter, x, cutoff * 1.3, 0.9, low, high, band);
            svf_step(high_filter, band + 0.5 * high, cutoff, 0.7, low2, high2, band2);
            out[size_t(i)] = std::tanh(2.0 * high2) * std::exp(-t / decay_s) * std::min(1.0, t / 0.0005);
        }
        low_pass(out, top);
    }
    return s;
}

it_sample make_hat(bool open)
{
    const stereo s = metal(int((open ? 0.5 : 0.12) * rate), 1.6, open ? 0.16 : 0.03, 0.8,
                           open ? 0x51ed270bu : 0x2545f491u, 7000.0, hat_top_hz);
    it_sample out = stereo_sample(open ? "hat open" : "hat closed", s, open ? 44 : 48);
    out.global_volume = 46;  // the metal is dense: it sits well under the rest
    return out;
}

it_sample make_crash()
{
    stereo s = metal(int(2.6 * rate), 2.3, 0.7, 1.2, 0x7f4a7c15u, 4500.0, cymbal_top_hz);
    add_reverb(s, 0.2, 0.84, 0.2);
    return stereo_sample("cymbal crash", s, 40);
}

// A crash played backwards: it swells for two seconds into the downbeat.
it_sample make_reverse()
{
    stereo s = metal(int(2.0 * rate), 2.1, 0.6, 1.2, 0x3c6ef372u, 4000.0, cymbal_top_hz);
    add_reverb(s, 0.4, 0.84, 0.2);
    std::reverse(s.l.begin(), s.l.end());
    std::reverse(s.r.begin(), s.r.end());
    for (int i = 0; i < 100; ++i) {
        s.l[s.l.size() - 1 - size_t(i)] *= double(i) / 100.0;
        s.r[s.r.size() - 1 - size_t(i)] *= double(i) / 100.0;
    }
    return stereo_sample("cymbal reverse", s, 40);
}

// Noise through a band-pass that sweeps up, over a rising tone, for the
// builds before the cuts: 22 rows of 120 ms, different noise on each side.
it_sample make_riser()
{
    const double seconds = 22 * 0.12;
    const int length = int(seconds * rate);
    stereo s = make_stereo(size_t(length));
    for (int side = 0; side < 2; ++side) {
        std::vector<double>& out = side == 0 ? s.l : s.r;
        noise_state ns{0x0badf00du + 31u * uint32_t(side)};
        svf f;
        double phase = 0;
        for (int i = 0; i < length; ++i) {
            const double t = double(i) / rate;
            const double x = t / seconds;
            double low, high, band;
            svf_step(f, noise(ns), 300.0 * std::pow(30.0, x), 0.35, low, high, band);
            phase += two_pi * (220.0 * std::pow(4.0, x) * (side == 0 ? 1.0 : 1.01)) / rate;
            const double tail = std::min(1.0, (seconds - t) / 0.01);
            out[size_t(i)] = (0.8 * band + 0.25 * std::sin(phase)) * x * x * tail;
        }
        low_pass(out, snare_top_hz);
    }
    return stereo_sample("fx riser", s, 44);
}

// The closing chord, A minor with its ninth over a low A, struck once: saw
// voices a fraction of a hertz apart left and right, each partial dying away
// (the higher, the sooner), in a reverb. It rings for about three seconds.
it_sample make_ring(double& top)
{
    const int length = int(3.2 * rate);
    stereo s = make_stereo(size_t(length));
    const double notes[8] = {110.0, 164.81, 220.0, 261.63, 329.63, 440.0, 493.88, 659.26};
    const double weights[8] = {1.0, 0.6, 0.7, 0.6, 0.6, 0.45, 0.3, 0.3};
    top = 0;
    for (int side = 0; side < 2; ++side) {
        std::vector<double>& out = side == 0 ? s.l : s.r;
        for (int v = 0; v < 8; ++v) {
            const double f0 = notes[v] + (side == 0 ? -0.35 : 0.35) * (1 + v % 3);
            for (int n = 1; n <= 40; ++n) {
                const double hz = f0 * n;
                if (hz > 9000.0) break;
                top = std::max(top, hz);
                const double decay = ring_decay_s / std::pow(double(n), 0.45);
                const double amp = weights[v] / std::pow(double(n), 1.2);
                const double w = two_pi * hz / rate, phase0 = 0.7 * n + 1.3 * v + 0.5 * side;
                const double fall = std::exp(-1.0 / (decay * rate));
                double env = amp;
                for (int i = 0; i < length; ++i, env *= fall) out[size_t(i)] += env * std::sin(w * i + phase0);
            }
        }
        for (int i = 0; i < 220; ++i) out[size_t(i)] *= double(i) / 220.0;
    }
    add_reverb(s, 0.3, 0.8, 0.3);
    const int fade = int(0.5 * rate);
    for (int i = length - fade; i < length; ++i) {
        const double g = double(length - i) / fade;
        s.l[size_t(i)] *= g;
        s.r[size_t(i)] *= g;
    }
    it_sample out = stereo_sample("pad ring", s, 64);
    return out;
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

namespace {

// The pad, the saw lead and the glass lead; their base pitch is set per range.
// pad: five saw voices a hertz or two apart, spread across the field, an
// octave below for warmth and a quiet octave above for air
const held_recipe pad_recipe{"pad",
                             220,
                             {{1, 0, 0.0, 0.6},
                              {1, -1, -0.9, 1.0},
                              {1, 1, 0.9, 1.0},
                              {1, -2, 0.5, 0.5},
                              {1, 2, -0.5, 0.5},
                              {2, 1, -0.6, 0.25},
                              {2, -1, 0.6, 0.25},
                              {0.5, 0, -0.3, 0.9},
                              {0.5, 1, 0.3, 0.9}},
                             30,
                             0.95,
                             false,
                             0.02,
                             1.0,
                             0.3,
                             0.8,
                             0,
                             0.0,
                             0.8,
                             0.35,
                             0.6,
                             0.45,
                             40};
// lead: a bright saw pair, a hertz apart left and right, with vibrato
// (its partials stop at 10 kHz, as all held sounds': above that a saw is
// hiss, not air)
const held_recipe lead_recipe{"lead saw", 440,  {{1, -1, -0.7, 1.0}, {1, 1, 0.7, 1.0}},
                              30,         0.85, false,
                              0.005,      0.4,  0.5,
                              0.7,        5,    0.004,
                              0.8,        0.12, 0.6,
                              0.3,        40};
// glass: hollow odd partials with the octave above, for the counter lines
const held_recipe glass_recipe{"lead glass", 440,  {{1, 0, -0.4, 1.0}, {1, 2, 0.6, 0.8}, {2, 0, 0.0, 0.35}},
                               15,           1.4,  true,
                               0.04,         0.25, 1.0,
                               0.45,         6,    0.003,
                               0.8,          0.2,  0.6,
                               0.4,          44};

// One range of a ranged sound, made at `base` hertz.
it_sample make_range(music_sample sound, int base, double& top)
{
    if (sound == smp_pluck) return make_pluck(base, top);
    if (sound == smp_bell) return make_bell(base, top);
    held_recipe r = sound == smp_pad ? pad_recipe : sound == smp_lead ? lead_recipe : glass_recipe;
    r.base_hz = base;
    it_sample out = make_held(r, top);
    if (sound == smp_lead) out.global_volume = 20;   // the saw is loud for its peak: it sits a little back
    if (sound == smp_pad) out.global_volume = 56;    // three voices spread wide: a little back
    if (sound == smp_glass) out.global_volume = 44;  // its long counter notes ring on in their tails
    return out;
}

// How a sample is stored: mono (its left side: the stereo image comes from
// the channels' panning), at the rate its band needs. A tonal sample's rate
// puts its highest partial at 1/2.25 of it, a whole number of hundreds of
// hertz (so the loop points, at whole tenths of a second, stay on samples);
// its cutoff lies halfway between that partial and the new Nyquist
// frequency. Noise is stored at `noise_rate`, cut at 0.45 of it. Loop
// points, C-5 speed and top_hz follow the rate.
void store(it_sample& s, double& top, int noise_rate)
{
    s.right.clear();
    const int to = top > 0 ? int(std::ceil(top * 2.25 / 100.0)) * 100 : noise_rate;
    if (to >= rate) return;
    const double cutoff = top > 0 ? 0.5 * (top + 0.5 * to) : 0.45 * to;
    s.pcm = resample_pcm(s.pcm, rate, to, cutoff);
    auto scale = [&](uint32_t& at) { at = uint32_t(uint64_t(at) * uint64_t(to) / uint64_t(rate)); };
    scale(s.loop_begin);
    scale(s.loop_end);
    scale(s.sustain_begin);
    scale(s.sustain_end);
    s.c5_speed = uint32_t(std::lround(double(s.c5_speed) * to / rate));
    top *= double(rate) / to;
}

}  // namespace

synth_set synth_all_samples()
{
    synth_set out;
    auto add = [&](it_sample sample, double top, int noise_rate = synth_noise_rate) {
        store(sample, top, noise_rate);
        out.samples.push_back(std::move(sample));
        out.top_hz.push_back(top);
    };
    double top = 0;
    add(make_kick(), 0, synth_kick_rate);
    add(make_snare(), 0);
    add(make_hat(false), 0);
    add(make_hat(true), 0);
    add(make_crash(), 0, synth_effect_rate);
    add(make_reverse(), 0, synth_effect_rate);
    add(make_riser(), 0, synth_effect_rate);
    it_sample bass = make_bass(top);
    add(bass, top);
    // the lowest range of each ranged sound in its place, the others after
    for (music_sample sound : {smp_pad, smp_lead, smp_glass, smp_pluck, smp_bell}) {
        it_sample sample = make_range(sound, range_base_hz(ranges_of(sound)->top_notes[0]), top);
        add(sample, top);
    }
    it_sample ring = make_ring(top);
    add(ring, top);
    for (const sound_ranges& r : ranges)
        for (size_t range = 1; range < r.top_notes.size(); ++range) {
            it_sample upper = make_range(r.sound, range_base_hz(r.top_notes[range]), top);
            add(upper, top);
        }
    return out;
}

std::vector<int> synth_note_table(music_sample sound, int darker)
{
    std::vector<int> table(120, int(sound));
    const sound_ranges* r = ranges_of(sound);
    if (!r) return table;
    // the first sample number of this sound's upper ranges
    int upper = int(smp_count_plus_one);
    for (const sound_ranges& other : ranges) {
        if (&other == r) break;
        upper += int(other.top_notes.size()) - 1;
    }
    for (int note = 0; note < 120; ++note) {
        size_t range = 0;
        while (range + 1 < r->top_notes.size() && note > r->top_notes[range]) ++range;
        range = std::min(range + size_t(darker), r->top_notes.size() - 1);
        table[size_t(note)] = range == 0 ? int(sound) : upper + int(range) - 1;
    }
    return table;
}
