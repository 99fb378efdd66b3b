// Measures a module as its listener hears it up to the end of the demo.
// Rendering: libopenmpt, 44100 Hz stereo float, default settings, 10 ms
// blocks, each block counted in the order playing at its start. Loudness and
// true peak: libebur128. Octave bands: Hann-windowed 8192-point spectra,
// half overlapped, summed per band. Solo parts: copies of the file in which
// every other sample's global volume is 0. Called by make_music and the
// tests; pure computation on its input, it fails only by loaded = false.
#include "report.h"

#include <ebur128.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <set>
#include <tuple>

const double report_band_hz[report_band_count] = {125, 250, 500, 1000, 2000, 4000, 8000};

namespace {

constexpr int rate = 44100;
constexpr double pi = 3.141592653589793;
constexpr int end_order = 18, end_row = 38;

openmpt_module* load(const std::vector<uint8_t>& bytes)
{
    return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr);
}

struct rendering {
    std::vector<float> pcm;        // stereo interleaved
    std::vector<int> block_order;  // the order of each 441-frame block
    std::vector<int> block_row;    // and its row
};

constexpr size_t block_frames = 441;

// Renders from the start until order 18 row 38 (or the end of the song), in
// blocks of 10 ms at `times` times 44100 Hz.
rendering render(openmpt_module* mod, int times = 1)
{
    rendering r;
    const size_t frames_per_block = block_frames * size_t(times);
    std::vector<float> block(frames_per_block * 2);
    for (;;) {
        const int order = openmpt_module_get_current_order(mod);
        const int row = openmpt_module_get_current_row(mod);
        if (order > end_order || (order == end_order && row >= end_row)) break;
        const size_t got =
            openmpt_module_read_interleaved_float_stereo(mod, rate * times, frames_per_block, block.data());
        if (got == 0) break;
        r.pcm.insert(r.pcm.end(), block.begin(), block.begin() + long(got * 2));
        r.block_order.push_back(order);
        r.block_row.push_back(row);
    }
    return r;
}

double db_power(double power) { return 10.0 * std::log10(std::max(power, 1e-30)); }

// Second-order Butterworth high-pass (bilinear transform), run in place.
void high_pass(std::vector<double>& x, double cutoff)
{
    const double k = std::tan(pi * cutoff / rate), norm = 1.0 / (1.0 + std::sqrt(2.0) * k + k * k);
    const double b0 = norm, b1 = -2.0 * norm, b2 = norm;
    const double a1 = 2.0 * (k * k - 1.0) * norm, a2 = (1.0 - std::sqrt(2.0) * k + k * k) * norm;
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

std::vector<double> side_of(const std::vector<float>& pcm, int c)
{
    std::vector<double> out(pcm.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = pcm[2 * i + c];
    return out;
}

double energy(const std::vector<double>& x)
{
    double sum = 0;
    for (double v : x) sum += v * v;
    return sum;
}

double energy_above(const std::vector<float>& pcm, double cutoff)
{
    double sum = 0;
    for (int c = 0; c < 2; ++c) {
        std::vector<double> x = side_of(pcm, c);
        high_pass(x, cutoff);
        sum += energy(x);
    }
    return sum;
}

// In-place iterative radix-2 FFT; size a power of two.
void fft(std::vector<std::complex<double>>& a)
{
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * pi / double(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Long-term power of each octave band (both channels), in dB.
void octave_bands(const std::vector<float>& pcm, double* band_db)
{
    const size_t n = 8192, frames = pcm.size() / 2;
    std::vector<double> window(n), power(n / 2, 0.0);
    for (size_t i = 0; i < n; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n));
    std::vector<std::complex<double>> a(n);
    for (size_t start = 0; start + n <= frames; start += n / 2)
        for (int c = 0; c < 2; ++c) {
            for (size_t i = 0; i < n; ++i) a[i] = pcm[2 * (start + i) + c] * window[i];
            fft(a);
            for (size_t k = 0; k < n / 2; ++k) power[k] += std::norm(a[k]);
        }
    for (int b = 0; b < report_band_count; ++b) {
        const double low = report_band_hz[b] / std::sqrt(2.0), high = report_band_hz[b] * std::sqrt(2.0);
        double sum = 0;
        for (size_t k = 0; k < n / 2; ++k) {
            const double hz = double(k) * rate / double(n);
            if (hz >= low && hz < high) sum += power[k];
        }
        band_db[b] = db_power(sum);
    }
}

// Note events (note, instrument, channel, row) of rows 0..41 of an order.
std::set<std::tuple<int, int, int, int>> note_events(openmpt_module* mod, int order)
{
    std::set<std::tuple<int, int, int, int>> events;
    const int pattern = openmpt_module_get_order_pattern(mod, order);
    const int channels = openmpt_module_get_num_channels(mod);
    const int rows = std::min(42, openmpt_module_get_pattern_num_rows(mod, pattern));
    for (int row = 0; row < rows; ++row)
        for (int ch = 0; ch < channels; ++ch) {
            const int note =
                openmpt_module_get_pattern_row_channel_command(mod, pattern, row, ch, OPENMPT_MODULE_COMMAND_NOTE);
            if (note < 1 || note > 120) continue;  // empty, note off, cut, fade
            const int instrument = openmpt_module_get_pattern_row_channel_command(mod, pattern, row, ch,
                                                                                  OPENMPT_MODULE_COMMAND_INSTRUMENT);
            events.insert({note, instrument, ch, row});
        }
    return events;
}

uint32_t read_u32(const std::vector<uint8_t>& b, size_t at)
{
    return at + 4 <= b.size()
        ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24
        : 0;
}

uint16_t read_u16(const std::vector<uint8_t>& b, size_t at)
{
    return at + 2 <= b.size() ? uint16_t(b[at] | b[at + 1] << 8) : 0;
}

// Offsets of the sample headers and each sample's part (first word of its name).
void sample_parts(const std::vector<uint8_t>& bytes, std::vector<size_t>& headers, std::vector<std::string>& parts)
{
    const size_t orders = read_u16(bytes, 0x20), instruments = read_u16(bytes, 0x22), samples = read_u16(bytes, 0x24);
    const size_t table = 0xC0 + orders + instruments * 4;
    for (size_t s = 0; s < samples; ++s) {
        const size_t at = read_u32(bytes, table + 4 * s);
        if (at + 0x50 > bytes.size()) continue;
        std::string name;
        for (size_t i = 0; i < 26 && bytes[at + 0x14 + i] != 0 && bytes[at + 0x14 + i] != ' '; ++i)
            name += char(bytes[at + 0x14 + i]);
        headers.push_back(at);
        parts.push_back(name);
    }
}

// Parts of drums and effects: their notes are not pitches.
bool percussion(const std::string& part)
{
    for (const char* p : {"kick", "snare", "hat", "cymbal", "fx"})
        if (part == p) return true;
    return false;
}

// What plays a note: the 0-based sample of each note of each instrument (the
// note-to-sample table; in sample mode the instrument column names the
// sample), and whether each sample is played through a resonant filter.
struct keyboard_map {
    bool instrument_mode = false;
    std::vector<std::vector<int>> sample_of;  // [instrument][note 0..119], -1: none
    std::vector<bool> sample_filtered;
};

keyboard_map read_keyboards(const std::vector<uint8_t>& bytes, size_t samples)
{
    keyboard_map k;
    const size_t orders = read_u16(bytes, 0x20), instruments = read_u16(bytes, 0x22);
    k.instrument_mode = (read_u16(bytes, 0x2C) & 4) != 0;
    k.sample_filtered.assign(samples, false);
    for (size_t i = 0; i < instruments; ++i) {
        const size_t at = read_u32(bytes, 0xC0 + orders + 4 * i);
        std::vector<int> notes(120, -1);
        if (at + 0x40 + 240 <= bytes.size()) {
            const bool filter = (bytes[at + 0x3A] & 0x80) != 0;
            for (size_t n = 0; n < 120; ++n) {
                const int s = int(bytes[at + 0x41 + 2 * n]) - 1;
                if (s < 0 || size_t(s) >= samples) continue;
                notes[n] = s;
                if (filter) k.sample_filtered[size_t(s)] = true;
            }
        }
        k.sample_of.push_back(notes);
    }
    return k;
}

// The 0-based sample that a note event plays, or -1.
int sample_played(const keyboard_map& k, int instrument, int note, size_t samples)
{
    if (!k.instrument_mode) return instrument >= 1 && size_t(instrument) <= samples ? instrument - 1 : -1;
    if (instrument < 1 || size_t(instrument) > k.sample_of.size() || note < 0 || note >= 120) return -1;
    return k.sample_of[size_t(instrument - 1)][size_t(note)];
}

// Counts the pitched note events of each order and those outside A natural
// minor, and the cymbal notes of order 18.
void measure_score(openmpt_module* mod, const std::vector<uint8_t>& bytes, music_report& report)
{
    std::vector<size_t> headers;
    std::vector<std::string> names;
    sample_parts(bytes, headers, names);
    const keyboard_map k = read_keyboards(bytes, names.size());
    const bool in_key[12] = {true, false, true, false, true, true, false, true, false, true, false, true};  // C..B
    const int channels = openmpt_module_get_num_channels(mod);
    for (int order = 0; order <= end_order; ++order) {
        const int pattern = openmpt_module_get_order_pattern(mod, order);
        const int rows = openmpt_module_get_pattern_num_rows(mod, pattern);
        int pitched = 0, outside = 0;
        for (int row = 0; row < rows; ++row)
            for (int ch = 0; ch < channels; ++ch) {
                const int note =
                    openmpt_module_get_pattern_row_channel_command(mod, pattern, row, ch, OPENMPT_MODULE_COMMAND_NOTE);
                if (note < 1 || note > 120) continue;
                const int instrument = openmpt_module_get_pattern_row_channel_command(
                    mod, pattern, row, ch, OPENMPT_MODULE_COMMAND_INSTRUMENT);
                const int s = sample_played(k, instrument, note - 1, names.size());
                if (s < 0) continue;
                if (order == end_order) {
                    report.end_strike_row = std::max(report.end_strike_row, row);
                    if (names[size_t(s)] == "cymbal") ++report.end_cymbal_notes;
                }
                if (percussion(names[size_t(s)])) continue;
                ++pitched;
                if (!in_key[(note - 1) % 12]) ++outside;
            }
        report.pitched_events.push_back(pitched);
        report.out_of_key_events.push_back(outside);
    }
}

// Brings a rendering at 4 x 44100 Hz down to 44100 Hz: a 193-tap
// Blackman-windowed sinc low-pass at 20.5 kHz, every fourth output, its delay
// of 96 taps (24 output frames) taken out.
std::vector<float> down_by_four(const std::vector<float>& pcm)
{
    constexpr int taps = 193, half = taps / 2;
    const double fc = 20500.0 / (4.0 * rate);
    std::vector<double> h(taps);
    double sum = 0;
    for (int i = 0; i < taps; ++i) {
        const double x = i - half;
        const double sinc = x == 0 ? 2.0 * fc : std::sin(2.0 * pi * fc * x) / (pi * x);
        const double w = 0.42 - 0.5 * std::cos(2.0 * pi * i / (taps - 1)) + 0.08 * std::cos(4.0 * pi * i / (taps - 1));
        h[size_t(i)] = sinc * w;
        sum += h[size_t(i)];
    }
    for (double& v : h) v /= sum;
    const size_t frames = pcm.size() / 2, out_frames = frames / 4;
    std::vector<float> out(out_frames * 2, 0.0f);
    for (size_t o = 0; o < out_frames; ++o) {
        const long centre = long(4 * o);  // the tap at the centre lines up with frame 4 o
        for (int c = 0; c < 2; ++c) {
            double acc = 0;
            for (int i = 0; i < taps; ++i) {
                const long at = centre + i - half;
                if (at < 0 || size_t(at) >= frames) continue;
                acc += h[size_t(i)] * pcm[2 * size_t(at) + size_t(c)];
            }
            out[2 * o + size_t(c)] = float(acc);
        }
    }
    return out;
}

void measure_parts(const std::vector<uint8_t>& bytes, const rendering& mix, bool with_aliasing, music_report& report)
{
    std::vector<size_t> headers;
    std::vector<std::string> names;
    sample_parts(bytes, headers, names);
    const keyboard_map k = read_keyboards(bytes, names.size());
    const double total = energy(side_of(mix.pcm, 0)) + energy(side_of(mix.pcm, 1));
    const double total_upper = energy_above(mix.pcm, 2000.0);
    std::vector<std::string> done;
    for (const std::string& part : names) {
        if (std::find(done.begin(), done.end(), part) != done.end()) continue;
        done.push_back(part);
        std::vector<uint8_t> solo = bytes;
        for (size_t s = 0; s < headers.size(); ++s)
            if (names[s] != part) solo[headers[s] + 0x11] = 0;  // sample global volume
        openmpt_module* mod = load(solo);
        if (!mod) continue;
        const rendering r = render(mod);
        openmpt_module_destroy(mod);
        const std::vector<double> left = side_of(r.pcm, 0), right = side_of(r.pcm, 1);
        double side = 0, mid = 0;
        for (size_t i = 0; i < left.size(); ++i) {
            mid += (left[i] + right[i]) * (left[i] + right[i]);
            side += (left[i] - right[i]) * (left[i] - right[i]);
        }
        report_part p;
        p.name = part;
        p.share = (energy(left) + energy(right)) / std::max(total, 1e-30);
        p.upper_share = energy_above(r.pcm, 2000.0) / std::max(total_upper, 1e-30);
        p.centre_share = mid / std::max(mid + side, 1e-30);
        p.tonal = !percussion(part);
        for (size_t s = 0; s < names.size(); ++s)
            if (names[s] == part && k.sample_filtered[s]) p.filtered = true;
        if (with_aliasing && p.tonal && !p.filtered) {
            openmpt_module* fine = load(solo);
            if (fine) {
                const std::vector<float> down = down_by_four(render(fine, 4).pcm);
                openmpt_module_destroy(fine);
                double own = 0, missing = 0;
                for (size_t i = 0; i < std::min(down.size(), r.pcm.size()); ++i) {
                    own += double(r.pcm[i]) * r.pcm[i];
                    missing += (double(r.pcm[i]) - down[i]) * (double(r.pcm[i]) - down[i]);
                }
                p.aliasing_db = db_power(missing / std::max(own, 1e-30));
            }
        }
        report.parts.push_back(p);
    }
}

// The top of the spectrum and the centroid, in 2048-frame Hann-windowed
// frames without overlap.
void measure_top(const std::vector<float>& pcm, music_report& report)
{
    const size_t n = 2048, frames = pcm.size() / 2;
    std::vector<double> window(n);
    for (size_t i = 0; i < n; ++i) window[i] = 0.5 - 0.5 * std::cos(2.0 * pi * double(i) / double(n));
    std::vector<std::complex<double>> a(n);
    double all = 0, top = 0, above_16k = 0;
    std::vector<double> centroids;
    for (size_t start = 0; start + n <= frames; start += n) {
        for (int c = 0; c < 2; ++c) {
            for (size_t i = 0; i < n; ++i) a[i] = pcm[2 * (start + i) + size_t(c)] * window[i];
            fft(a);
            for (size_t k = 0; k <= n / 2; ++k) {
                const double hz = double(k) * rate / double(n), p = std::norm(a[k]);
                all += p;
                if (hz >= 11300.0) top += p;
                if (hz >= 16000.0) above_16k += p;
            }
        }
        double square = 0;
        for (size_t i = 0; i < n; ++i) {
            const double mono = 0.5 * (pcm[2 * (start + i)] + pcm[2 * (start + i) + 1]);
            square += mono * mono;
            a[i] = mono * window[i];
        }
        if (db_power(square / double(n)) <= -60.0) continue;
        fft(a);
        double weighted = 0, magnitude = 0;
        for (size_t k = 0; k <= n / 2; ++k) {
            const double m = std::abs(a[k]);
            weighted += m * double(k) * rate / double(n);
            magnitude += m;
        }
        if (magnitude > 0) centroids.push_back(weighted / magnitude);
    }
    report.top_share_db = db_power(top / std::max(all, 1e-30));
    report.above_16k_share_db = db_power(above_16k / std::max(all, 1e-30));
    if (!centroids.empty()) {
        std::sort(centroids.begin(), centroids.end());
        const size_t m = centroids.size();
        report.centroid_median_hz = m % 2 ? centroids[m / 2] : 0.5 * (centroids[m / 2 - 1] + centroids[m / 2]);
    }
}

// The ending: the five 0.5 s windows before the last 10 ms block of order 18
// at -60 dBFS or louder, and the row where that block ends.
void measure_decay(const rendering& r, music_report& report)
{
    size_t last_loud = r.block_order.size();
    for (size_t b = 0; b < r.block_order.size(); ++b) {
        if (r.block_order[b] != end_order) continue;
        double sum = 0;
        for (size_t i = b * block_frames * 2; i < std::min(r.pcm.size(), (b + 1) * block_frames * 2); ++i)
            sum += double(r.pcm[i]) * r.pcm[i];
        if (db_power(sum / double(block_frames * 2)) >= -60.0) last_loud = b;
    }
    if (last_loud + 1 >= r.block_order.size()) return;    // never quiet before the end
    report.end_quiet_row = r.block_row[last_loud] + 1.0;  // quiet from the next row at the latest
    const size_t end = (last_loud + 1) * block_frames, window = rate / 2;
    for (int w = 0; w < report_end_windows; ++w) {
        const size_t to = end - size_t(report_end_windows - 1 - w) * window;
        const size_t from = to >= window ? to - window : 0;
        double sum = 0;
        for (size_t i = 2 * from; i < std::min(r.pcm.size(), 2 * to); ++i) sum += double(r.pcm[i]) * r.pcm[i];
        report.end_window_db[w] = db_power(sum / double(2 * (to - from)));
    }
}

}  // namespace

music_report measure_music(const std::vector<uint8_t>& bytes, bool with_parts, bool with_aliasing)
{
    music_report report;
    openmpt_module* mod = load(bytes);
    if (!mod) return report;
    report.loaded = true;
    measure_score(mod, bytes, report);
    for (int pair = 0; pair < report_scene_pairs; ++pair) {
        const auto a = note_events(mod, 2 * pair), b = note_events(mod, 2 * pair + 1);
        std::set<std::tuple<int, int, int, int>> all = a;
        all.insert(b.begin(), b.end());
        size_t both = 0;
        for (const auto& e : a) both += b.count(e);
        report.pair_difference.push_back(all.empty() ? 0.0 : double(all.size() - both) / double(all.size()));
    }
    const rendering r = render(mod);
    openmpt_module_destroy(mod);
    const size_t frames = r.pcm.size() / 2;
    report.seconds = double(frames) / rate;

    ebur128_state* st = ebur128_init(2, rate, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    if (st) {
        ebur128_add_frames_float(st, r.pcm.data(), frames);
        ebur128_loudness_global(st, &report.integrated_lufs);
        ebur128_loudness_range(st, &report.loudness_range_lu);
        double peak = 0;
        for (unsigned c = 0; c < 2; ++c) {
            double p = 0;
            ebur128_true_peak(st, c, &p);
            peak = std::max(peak, p);
        }
        report.true_peak_db = 20.0 * std::log10(std::max(peak, 1e-10));
        ebur128_destroy(&st);
    }

    std::vector<double> sum(end_order, 0.0), count(end_order, 0.0);
    for (size_t b = 0; b < r.block_order.size(); ++b) {
        const int order = r.block_order[b];
        if (order < 0 || order >= end_order) continue;
        for (size_t i = b * block_frames * 2; i < std::min(r.pcm.size(), (b + 1) * block_frames * 2); ++i) {
            sum[order] += double(r.pcm[i]) * r.pcm[i];
            count[order] += 1;
        }
    }
    double strike = 0, strike_count = 0, last = 0, last_count = 0;
    for (size_t b = 0; b < r.block_order.size(); ++b) {
        if (r.block_order[b] != end_order) continue;
        const int row = r.block_row[b];
        const bool in_strike = row >= report.end_strike_row && row < report.end_strike_row + 4;
        const bool in_last = row >= 36 && row < end_row;
        if (!in_strike && !in_last) continue;
        for (size_t i = b * block_frames * 2; i < std::min(r.pcm.size(), (b + 1) * block_frames * 2); ++i) {
            (in_strike ? strike : last) += double(r.pcm[i]) * r.pcm[i];
            (in_strike ? strike_count : last_count) += 1;
        }
    }
    report.end_strike_db = db_power(strike_count > 0 ? strike / strike_count : 0);
    report.end_last_db = db_power(last_count > 0 ? last / last_count : 0);
    for (int o = 0; o < end_order; ++o) report.order_rms_db.push_back(db_power(count[o] > 0 ? sum[o] / count[o] : 0));
    const auto [low, high] = std::minmax_element(report.order_rms_db.begin(), report.order_rms_db.end());
    report.rms_spread_db = *high - *low;

    std::vector<double> left = side_of(r.pcm, 0), right = side_of(r.pcm, 1);
    high_pass(left, 200.0);
    high_pass(right, 200.0);
    double lr = 0;
    for (size_t i = 0; i < left.size(); ++i) lr += left[i] * right[i];
    report.correlation_above_200 = lr / std::max(std::sqrt(energy(left) * energy(right)), 1e-30);

    octave_bands(r.pcm, report.band_db);
    for (int b = 0; b < report_band_count; ++b)
        report.band_deviation_db[b] = report.band_db[b] - (report.band_db[3] - 1.5 * (b - 3));

    measure_top(r.pcm, report);
    measure_decay(r, report);
    if (with_parts) measure_parts(bytes, r, with_aliasing, report);
    return report;
}

void print_report(FILE* out, const music_report& r)
{
    if (!r.loaded) {
        std::fprintf(out, "the module does not load\n");
        return;
    }
    std::fprintf(out, "rendered to order 18 row 38: %.1f s\n", r.seconds);
    std::fprintf(out, "true peak          %7.2f dBTP\n", r.true_peak_db);
    std::fprintf(out, "integrated         %7.2f LUFS\n", r.integrated_lufs);
    std::fprintf(out, "loudness range     %7.2f LU\n", r.loudness_range_lu);
    std::fprintf(out, "order RMS (dBFS)  ");
    for (size_t o = 0; o < r.order_rms_db.size(); ++o) std::fprintf(out, " %zu:%.1f", o, r.order_rms_db[o]);
    std::fprintf(out, "\norder RMS spread   %7.2f dB\n", r.rms_spread_db);
    std::fprintf(out, "note events differing per scene pair:");
    for (size_t p = 0; p < r.pair_difference.size(); ++p)
        std::fprintf(out, " %zu-%zu:%.0f%%", 2 * p, 2 * p + 1, 100.0 * r.pair_difference[p]);
    std::fprintf(out, "\nL/R correlation above 200 Hz %.3f\n", r.correlation_above_200);
    std::fprintf(out, "octave bands (dB, deviation from -1.5 dB/band through 1 kHz):\n");
    for (int b = 0; b < report_band_count; ++b)
        std::fprintf(out, "  %5.0f Hz %7.2f  %+6.2f\n", report_band_hz[b], r.band_db[b], r.band_deviation_db[b]);
    std::fprintf(out, "top: 11.3-22 kHz %.1f dB, above 16 kHz %.1f dB of the whole; centroid median %.0f Hz\n",
                 r.top_share_db, r.above_16k_share_db, r.centroid_median_hz);
    int pitched = 0, outside = 0;
    std::fprintf(out, "pitched note events outside A natural minor, per order:");
    for (size_t o = 0; o < r.pitched_events.size(); ++o) {
        std::fprintf(out, " %zu:%d/%d", o, r.out_of_key_events[o], r.pitched_events[o]);
        pitched += r.pitched_events[o];
        outside += r.out_of_key_events[o];
    }
    std::fprintf(out, "\n  in all %d of %d (%.1f%%)\n", outside, pitched, 100.0 * outside / std::max(pitched, 1));
    std::fprintf(out, "closing chord (order 18 row %d and 3 more) %.1f dBFS, rows 36-37 %.1f dBFS, %d cymbal notes\n",
                 r.end_strike_row, r.end_strike_db, r.end_last_db, r.end_cymbal_notes);
    std::fprintf(out, "  0.5 s levels before it stays under -60 dBFS (from row %.0f):", r.end_quiet_row);
    for (double v : r.end_window_db) std::fprintf(out, " %.1f", v);
    std::fprintf(out, " dBFS\n");
    if (!r.parts.empty()) {
        std::fprintf(out, "solo parts: share of energy, share above 2 kHz, mid share of own energy, aliasing\n");
        for (const report_part& p : r.parts) {
            std::fprintf(out, "  %-8s %5.1f%%  %5.1f%%  %5.1f%%", p.name.c_str(), 100.0 * p.share,
                         100.0 * p.upper_share, 100.0 * p.centre_share);
            if (p.aliasing_db != 0) std::fprintf(out, "  %6.1f dB", p.aliasing_db);
            std::fprintf(out, "\n");
        }
    }
}
