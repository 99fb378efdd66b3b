// The module writer, read back by libopenmpt: order list, pattern lengths,
// speed, tempo and duration for a table of small modules; the cells of a
// pattern (notes, samples, volume and effect columns); a sample that sounds;
// instruments (volume envelope, note fade, new-note actions, filter and its
// envelope) and stereo samples as they sound; compressed samples, decoded by
// libopenmpt to exactly the uncompressed ones; and the input the writer must
// refuse.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "it214.h"
#include "itwriter.h"

namespace {

openmpt_module* load(const std::vector<uint8_t>& bytes)
{
    return openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr);
}

struct layout_case {
    const char* name;
    int speed, tempo;
    std::vector<int> rows;  // rows of each pattern
    std::vector<int> orders;
    double expected_seconds;  // computed by hand from the rows played
};

const layout_case layout_cases[] = {
    {"one pattern", 6, 125, {64}, {0}, 64 * 0.12},
    {"timing rows", 2, 125, {32, 44, 40}, {0, 1, 2}, (32 + 44 + 40) * 0.04},
    {"repeated patterns", 3, 150, {32, 200}, {1, 0, 1, 0}, (200 + 32 + 200 + 32) * 0.05},
    {"slow", 1, 32, {33}, {0, 0}, 66 * 2.5 / 32},
    {"fast", 12, 255, {100, 64, 50}, {2, 2, 1, 0}, (50 + 50 + 64 + 100) * 12 * 2.5 / 255},
};

TEST(itwriter, layout_reads_back_as_written)
{
    for (const layout_case& c : layout_cases) {
        SCOPED_TRACE(c.name);
        it_module m;
        m.speed = c.speed;
        m.tempo = c.tempo;
        m.orders = c.orders;
        for (int rows : c.rows) m.patterns.push_back(make_pattern(rows, 2));
        const std::vector<uint8_t> bytes = write_it(m);
        openmpt_module* mod = load(bytes);
        ASSERT_NE(mod, nullptr);
        ASSERT_EQ(openmpt_module_get_num_orders(mod), int(c.orders.size()));
        EXPECT_EQ(openmpt_module_get_num_patterns(mod), int(c.rows.size()));
        for (size_t o = 0; o < c.orders.size(); ++o) {
            EXPECT_EQ(openmpt_module_get_order_pattern(mod, int(o)), c.orders[o]) << "order " << o;
            EXPECT_EQ(openmpt_module_get_pattern_num_rows(mod, c.orders[o]), c.rows[c.orders[o]]) << "order " << o;
        }
        EXPECT_EQ(openmpt_module_get_current_speed(mod), c.speed);
        EXPECT_EQ(openmpt_module_get_current_tempo(mod), c.tempo);
        // libopenmpt renders whole samples per tick: allow that rounding
        EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), c.expected_seconds, 0.002 * c.expected_seconds);
        openmpt_module_destroy(mod);
    }
}

// Effects change the play: each case puts one effect in a 32-row pattern
// played from order 0 of [0, 1], at speed 4 and tempo 125 (80 ms rows).
struct effect_case {
    const char* name;
    int row, effect, param;
    double expected_seconds;
};

const effect_case effect_cases[] = {
    {"speed A02 at row 16", 16, 1, 2, 16 * 0.08 + 16 * 0.04 + 32 * 0.04},
    {"tempo T250 at row 0", 0, 20, 250, 64 * 0.04},
    {"break C00 at row 7", 7, 3, 0, 8 * 0.08 + 32 * 0.08},
    {"jump B01 at row 3", 3, 2, 1, 4 * 0.08 + 32 * 0.08},
};

TEST(itwriter, effects_take_effect)
{
    for (const effect_case& c : effect_cases) {
        SCOPED_TRACE(c.name);
        it_module m;
        m.speed = 4;
        m.tempo = 125;
        m.orders = {0, 1};
        m.patterns = {make_pattern(32, 1), make_pattern(32, 1)};
        cell_at(m.patterns[0], c.row, 0) = it_cell{-1, 0, -1, c.effect, c.param};
        openmpt_module* mod = load(write_it(m));
        ASSERT_NE(mod, nullptr);
        EXPECT_NEAR(openmpt_module_get_duration_seconds(mod), c.expected_seconds, 0.002);
        openmpt_module_destroy(mod);
    }
}

// A libopenmpt string as a std::string, the library's copy freed.
static std::string owned(const char* text)
{
    std::string copy = text ? text : "";
    openmpt_free_string(text);
    return copy;
}

static std::string command_text(openmpt_module* mod, int row, int channel, int command)
{
    return owned(openmpt_module_format_pattern_row_channel_command(mod, 0, row, channel, command));
}

TEST(itwriter, cells_read_back_as_written)
{
    struct cell_case {
        int row, channel;
        it_cell cell;
        const char* note;  // as libopenmpt formats it
        int sample;
        const char* volume_kind;  // "v" volume, "p" pan, " " none
        int volume;
        const char* effect;
        int param;
    };
    const cell_case cases[] = {
        {0, 0, {60, 1, 40, 0, 0}, "C-5", 1, "v", 40, ".", 0},
        {1, 1, {it_note_off, 0, 160, 20, 150}, "===", 0, "p", 32, "T", 150},
        {2, 0, {0, 2, -1, 24, 0x80}, "C-0", 2, " ", 0, "X", 0x80},
        {3, 2, {it_note_cut, 0, 0, 1, 3}, "^^^", 0, "v", 0, "A", 3},
        {31, 2, {119, 2, 192, 4, 0x0F}, "B-9", 2, "p", 64, "D", 0x0F},
    };
    it_module m;
    m.orders = {0};
    m.patterns = {make_pattern(32, 3)};
    for (const cell_case& c : cases) cell_at(m.patterns[0], c.row, c.channel) = c.cell;
    m.samples.resize(2);
    openmpt_module* mod = load(write_it(m));
    ASSERT_NE(mod, nullptr);
    for (const cell_case& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.row));
        EXPECT_EQ(command_text(mod, c.row, c.channel, OPENMPT_MODULE_COMMAND_NOTE), c.note);
        EXPECT_EQ(
            openmpt_module_get_pattern_row_channel_command(mod, 0, c.row, c.channel, OPENMPT_MODULE_COMMAND_INSTRUMENT),
            c.sample);
        EXPECT_EQ(command_text(mod, c.row, c.channel, OPENMPT_MODULE_COMMAND_VOLUMEEFFECT), c.volume_kind);
        EXPECT_EQ(
            openmpt_module_get_pattern_row_channel_command(mod, 0, c.row, c.channel, OPENMPT_MODULE_COMMAND_VOLUME),
            c.volume);
        EXPECT_EQ(command_text(mod, c.row, c.channel, OPENMPT_MODULE_COMMAND_EFFECT), c.effect);
        EXPECT_EQ(
            openmpt_module_get_pattern_row_channel_command(mod, 0, c.row, c.channel, OPENMPT_MODULE_COMMAND_PARAMETER),
            c.param);
    }
    // the empty cell between them stays empty
    EXPECT_EQ(command_text(mod, 0, 1, OPENMPT_MODULE_COMMAND_NOTE), "...");
    openmpt_module_destroy(mod);
}

// A looped sine sample played by one note sounds for the whole pattern at
// about its level; the same module without the note is silent.
TEST(itwriter, sample_plays_only_when_triggered)
{
    for (bool with_note : {true, false}) {
        SCOPED_TRACE(with_note ? "with note" : "without note");
        it_module m;
        m.orders = {0};
        m.patterns = {make_pattern(32, 1)};
        if (with_note) cell_at(m.patterns[0], 0, 0) = it_cell{60, 1, 64, 0, 0};
        it_sample s;
        s.name = "sine";
        for (int i = 0; i < 4410; ++i)
            s.pcm.push_back(int16_t(std::lround(16000 * std::sin(6.283185307179586 * i / 100.0))));
        s.loop = true;
        s.loop_begin = 0;
        s.loop_end = 4410;
        m.samples = {s};
        openmpt_module* mod = load(write_it(m));
        ASSERT_NE(mod, nullptr);
        EXPECT_EQ(owned(openmpt_module_get_sample_name(mod, 0)), "sine");
        std::vector<float> buffer(2 * 44100);
        const size_t frames = openmpt_module_read_interleaved_float_stereo(mod, 44100, 44100, buffer.data());
        ASSERT_EQ(frames, 44100u);
        double sum = 0;
        for (size_t i = 4410 * 2; i < buffer.size(); ++i) sum += double(buffer[i]) * buffer[i];
        const double rms = std::sqrt(sum / (buffer.size() - 4410 * 2));
        if (with_note)
            EXPECT_GT(rms, 0.01);
        else
            EXPECT_EQ(rms, 0.0);
        openmpt_module_destroy(mod);
    }
}

// Instruments, heard. Every case plays instrument 1 in a 64-row pattern at
// speed 6, tempo 125 (20 ms ticks, 120 ms rows); its sample is a looped tone
// of 440 Hz (44 periods in the loop), a sine or, for the filter
// cases, a bright square. The checks compare the level of one frequency, or
// of the upper band, in windows of the rendering.
constexpr int rate = 44100;
constexpr double two_pi = 6.283185307179586;

it_sample looped_tone(bool square)
{
    it_sample s;
    s.name = square ? "square" : "sine";
    for (int i = 0; i < rate / 10; ++i) {
        const double phase = two_pi * 440.0 * i / rate;
        s.pcm.push_back(int16_t(std::lround(12000 * (square ? (std::sin(phase) >= 0 ? 1.0 : -1.0) : std::sin(phase)))));
    }
    s.loop = true;
    s.loop_begin = 0;
    s.loop_end = uint32_t(s.pcm.size());
    return s;
}

// The rendering, stereo interleaved, of the whole pattern.
std::vector<float> render(const it_module& m, double seconds)
{
    openmpt_module* mod = load(write_it(m));
    EXPECT_NE(mod, nullptr);
    std::vector<float> out(2 * size_t(seconds * rate), 0.0f);
    if (!mod) return out;
    const size_t frames = openmpt_module_read_interleaved_float_stereo(mod, rate, out.size() / 2, out.data());
    out.resize(frames * 2);
    openmpt_module_destroy(mod);
    return out;
}

// Amplitude of a frequency (Goertzel) in one channel (0 left, 1 right, 2 both
// summed) over [from, to) seconds.
double tone_level(const std::vector<float>& pcm, double hz, double from, double to, int channel = 2)
{
    const size_t a = size_t(from * rate), b = std::min(pcm.size() / 2, size_t(to * rate));
    double re = 0, im = 0;
    for (size_t i = a; i < b; ++i) {
        const double v = channel == 2 ? pcm[2 * i] + pcm[2 * i + 1] : pcm[2 * i + channel];
        re += v * std::cos(two_pi * hz * double(i) / rate);
        im += v * std::sin(two_pi * hz * double(i) / rate);
    }
    return b > a ? 2.0 * std::hypot(re, im) / double(b - a) : 0.0;
}

// RMS of the left channel above about 3 kHz (a first difference, twice, is a
// high-pass) over [from, to) seconds.
double upper_band_rms(const std::vector<float>& pcm, double from, double to)
{
    const size_t a = size_t(from * rate) + 2, b = std::min(pcm.size() / 2, size_t(to * rate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
        const double d = pcm[2 * i] - 2.0 * pcm[2 * i - 2] + pcm[2 * i - 4];
        sum += d * d;
    }
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

it_module one_instrument_module(const it_instrument& instrument, bool square)
{
    it_module m;
    m.orders = {0};
    m.patterns = {make_pattern(64, 1)};
    m.samples = {looped_tone(square)};
    m.instruments = {instrument};
    return m;
}

TEST(itwriter, volume_envelope_and_fadeout_shape_the_note)
{
    // a 4-row swell to full level and a 4-row fall to silence
    it_instrument swell;
    swell.name = "swell";
    swell.volume.nodes = {{0, 0}, {24, 64}, {48, 0}};
    // held at full level until the note off at row 8, then a fade of 1024/32
    // = 32 ticks (5.3 rows)
    it_instrument held;
    held.volume.nodes = {{0, 64}, {10, 64}};
    held.volume.sustain_begin = held.volume.sustain_end = 1;
    held.fadeout = 32;
    struct level_case {
        const char* name;
        it_instrument instrument;
        int note_off_row;                  // -1: none
        std::vector<double> window_start;  // 60 ms windows, in rows
        std::vector<double> low, high;     // bounds of the 440 Hz level in each
    };
    const level_case cases[] = {
        {"swell", swell, -1, {0.0, 3.5, 6.0, 9.0}, {0.0, 0.1, 0.02, 0.0}, {0.05, 0.2, 0.1, 0.005}},
        {"held", held, 8, {4.0, 7.5, 10.5, 15.0}, {0.1, 0.1, 0.03, 0.0}, {0.2, 0.2, 0.11, 0.005}},
    };
    for (const level_case& c : cases) {
        SCOPED_TRACE(c.name);
        it_module m = one_instrument_module(c.instrument, false);
        cell_at(m.patterns[0], 0, 0) = it_cell{60, 1, 64, 0, 0};
        if (c.note_off_row >= 0) cell_at(m.patterns[0], c.note_off_row, 0).note = it_note_off;
        const std::vector<float> pcm = render(m, 3.0);
        for (size_t w = 0; w < c.window_start.size(); ++w) {
            const double from = c.window_start[w] * 0.12;
            const double level = tone_level(pcm, 440.0, from, from + 0.06);
            EXPECT_GE(level, c.low[w]) << "window at row " << c.window_start[w];
            EXPECT_LE(level, c.high[w]) << "window at row " << c.window_start[w];
        }
    }
}

// Two notes on one channel, at rows 0 and 8: what the first becomes when the
// second starts depends on the instrument's new-note action.
TEST(itwriter, new_note_actions_decide_what_the_old_note_does)
{
    struct nna_case {
        const char* name;
        int action, fadeout;
        double low, high;  // the first note's level, rows 12 to 14
    };
    const nna_case cases[] = {
        {"cut", it_nna_cut, 0, 0.0, 0.005},
        {"continue", it_nna_continue, 0, 0.1, 0.2},
        {"note fade, slow", it_nna_note_fade, 8, 0.05, 0.13},
        {"note fade, fast", it_nna_note_fade, 256, 0.0, 0.005},
    };
    for (const nna_case& c : cases) {
        SCOPED_TRACE(c.name);
        it_instrument instrument;
        instrument.new_note_action = c.action;
        instrument.fadeout = c.fadeout;
        it_module m = one_instrument_module(instrument, false);
        cell_at(m.patterns[0], 0, 0) = it_cell{60, 1, 64, 0, 0};
        cell_at(m.patterns[0], 8, 0) = it_cell{67, 1, 64, 0, 0};  // a fifth up: 660 Hz
        const std::vector<float> pcm = render(m, 2.0);
        EXPECT_GT(tone_level(pcm, 440.0, 0.12, 0.84), 0.1) << "the first note before the second";
        EXPECT_GT(tone_level(pcm, 659.26, 12 * 0.12, 14 * 0.12), 0.1) << "the second note";
        const double first = tone_level(pcm, 440.0, 12 * 0.12, 14 * 0.12);
        EXPECT_GE(first, c.low);
        EXPECT_LE(first, c.high);
    }
}

// A low cutoff takes the upper partials of the square away; a filter envelope
// that opens from closed (-32) to the initial cutoff (+32) over 60 ticks
// brightens the note (cutoff 127 without resonance is no filter at all).
TEST(itwriter, filter_and_its_envelope_colour_the_note)
{
    struct filter_case {
        const char* name;
        int cutoff;
        std::vector<it_envelope_node> envelope;
        double early_ratio_high, late_ratio_low, late_ratio_high;  // upper band against no filter
    };
    const filter_case cases[] = {
        {"no filter", -1, {}, 2.0, 0.7, 1.4},
        {"low cutoff", 40, {}, 0.05, 0.0, 0.05},
        {"envelope opens", 120, {{0, -32}, {60, 32}}, 0.05, 0.1, 0.3},
    };
    it_instrument plain;
    it_module reference = one_instrument_module(plain, true);
    cell_at(reference.patterns[0], 0, 0) = it_cell{60, 1, 64, 0, 0};
    const std::vector<float> dry = render(reference, 2.0);
    const double dry_upper = upper_band_rms(dry, 0.2, 1.0);
    ASSERT_GT(dry_upper, 0.01);
    for (const filter_case& c : cases) {
        SCOPED_TRACE(c.name);
        it_instrument instrument;
        instrument.filter_cutoff = c.cutoff;
        instrument.filter.nodes = c.envelope;
        it_module m = one_instrument_module(instrument, true);
        cell_at(m.patterns[0], 0, 0) = it_cell{60, 1, 64, 0, 0};
        const std::vector<float> pcm = render(m, 2.0);
        EXPECT_LE(upper_band_rms(pcm, 0.0, 0.2) / dry_upper, c.early_ratio_high) << "first 10 ticks";
        const double late = upper_band_rms(pcm, 1.4, 1.9) / dry_upper;
        EXPECT_GE(late, c.late_ratio_low) << "after the envelope";
        EXPECT_LE(late, c.late_ratio_high) << "after the envelope";
        EXPECT_GT(tone_level(pcm, 440.0, 1.4, 1.9), 0.1) << "the fundamental stays";
    }
}

// A stereo sample keeps its sides: 440 Hz on the left, 660 Hz on the right,
// played in sample mode and through an instrument on a centred channel. The
// instrument's name and count read back.
TEST(itwriter, stereo_samples_keep_their_sides)
{
    for (bool with_instrument : {false, true}) {
        SCOPED_TRACE(with_instrument ? "instrument mode" : "sample mode");
        it_module m;
        m.orders = {0};
        m.patterns = {make_pattern(32, 1)};
        cell_at(m.patterns[0], 0, 0) = it_cell{60, 1, 64, 0, 0};
        it_sample s = looped_tone(false);
        for (int i = 0; i < rate / 10; ++i)
            s.right.push_back(int16_t(std::lround(12000 * std::sin(two_pi * 660.0 * i / rate))));
        s.name = "sides";
        m.samples = {s};
        if (with_instrument) {
            it_instrument i;
            i.name = "stereo";
            m.instruments = {i};
        }
        openmpt_module* mod = load(write_it(m));
        ASSERT_NE(mod, nullptr);
        EXPECT_EQ(openmpt_module_get_num_instruments(mod), with_instrument ? 1 : 0);
        if (with_instrument) {
            EXPECT_EQ(owned(openmpt_module_get_instrument_name(mod, 0)), "stereo");
        }
        openmpt_module_destroy(mod);
        const std::vector<float> pcm = render(m, 1.0);
        const double left_a = tone_level(pcm, 440.0, 0.2, 0.9, 0), left_b = tone_level(pcm, 660.0, 0.2, 0.9, 0);
        const double right_a = tone_level(pcm, 440.0, 0.2, 0.9, 1), right_b = tone_level(pcm, 660.0, 0.2, 0.9, 1);
        EXPECT_GT(left_a, 0.05);
        EXPECT_GT(right_b, 0.05);
        EXPECT_LT(left_b, 0.01 * left_a);
        EXPECT_LT(right_a, 0.01 * right_b);
    }
}

// A sample of a looped 440 Hz part and a 660 Hz tail of 0.2 s, played at
// row 0 and released by a note off at row 8: a sustain loop holds the 440 Hz
// part until the note off and then plays the tail; a plain loop never lets go.
TEST(itwriter, sustain_loop_holds_until_the_note_off)
{
    for (bool sustain : {true, false}) {
        SCOPED_TRACE(sustain ? "sustain loop" : "plain loop");
        it_sample s = looped_tone(false);
        s.loop = !sustain;
        s.sustain_loop = sustain;
        s.sustain_begin = s.loop_begin;
        s.sustain_end = s.loop_end;
        for (int i = 0; i < rate / 5; ++i)
            s.pcm.push_back(int16_t(std::lround(12000 * std::sin(two_pi * 660.0 * i / rate))));
        it_module m;
        m.orders = {0};
        m.patterns = {make_pattern(32, 1)};
        cell_at(m.patterns[0], 0, 0) = it_cell{60, 1, 64, 0, 0};
        cell_at(m.patterns[0], 8, 0) = it_cell{it_note_off, 0, -1, 0, 0};
        m.samples = {s};
        const std::vector<float> pcm = render(m, 2.0);
        EXPECT_GT(tone_level(pcm, 440.0, 0.2, 0.9), 0.1) << "held";
        EXPECT_LT(tone_level(pcm, 660.0, 0.2, 0.9), 0.005) << "no tail while held";
        const double tail = tone_level(pcm, 660.0, 1.08, 1.14);
        const double after = tone_level(pcm, 440.0, 1.5, 1.9) + tone_level(pcm, 660.0, 1.5, 1.9);
        if (sustain) {
            EXPECT_GT(tail, 0.1) << "the tail after the note off";
            EXPECT_LT(after, 0.005) << "silence after the tail";
        } else {
            EXPECT_LT(tail, 0.005);
            EXPECT_GT(after, 0.1) << "the plain loop goes on";
        }
    }
}

// The note-to-sample table: notes below C-5 play a silent sample, C-5 and
// above the tone, on the same instrument.
TEST(itwriter, note_table_picks_the_sample_per_note)
{
    it_instrument split;
    split.note_samples.assign(120, 1);
    for (int note = 0; note < 60; ++note) split.note_samples[size_t(note)] = 2;
    it_module m = one_instrument_module(split, false);
    it_sample silent = m.samples[0];
    std::fill(silent.pcm.begin(), silent.pcm.end(), int16_t(0));
    m.samples.push_back(silent);
    cell_at(m.patterns[0], 0, 0) = it_cell{59, 1, 64, 0, 0};
    cell_at(m.patterns[0], 8, 0) = it_cell{60, 1, 64, 0, 0};
    const std::vector<float> pcm = render(m, 2.0);
    EXPECT_LT(tone_level(pcm, 415.3, 0.2, 0.8), 0.001) << "B-4 plays the silent sample";
    EXPECT_GT(tone_level(pcm, 440.0, 1.1, 1.7), 0.1) << "C-5 plays the tone";
}

// Samples that take the compressor through every bit width and escape, each
// written compressed and as it is, and played once at its own rate (C-5,
// C5Speed 44100, no loop): libopenmpt must render the two modules to the
// same floats. The signals: silence (width 1); a quiet sine under a noise
// burst (narrow widths, changes both ways); for each width 1 to 17 a run of
// differences drawn from that width's whole signed range, its limits (the
// escape values of narrower widths) included; full-scale noise and
// alternating extremes (differences that wrap at 16 bits); longer than one
// 0x4000-sample block; and stereo, each side its own stream.
struct compressed_case {
    const char* name;
    std::vector<int16_t> left, right;
    double largest_share;  // compressed bytes against the raw 16-bit bytes, at most
};

uint32_t next_noise(uint32_t& x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

std::vector<compressed_case> compressed_cases()
{
    std::vector<compressed_case> cases;
    // one bit a sample at width 1
    cases.push_back({"silence", std::vector<int16_t>(3000, 0), {}, 0.07});
    uint32_t seed = 0x2468ace1u;
    std::vector<int16_t> sine;
    for (int i = 0; i < 40000; ++i) {
        double v = 900 * std::sin(two_pi * 220.0 * i / rate);
        if (i >= 20000 && i < 21000) v += double(int(next_noise(seed) % 20001) - 10000);
        sine.push_back(int16_t(std::lround(v)));
    }
    cases.push_back({"quiet sine and a noise burst, over three blocks", sine, {}, 0.55});
    std::vector<int16_t> widths;
    int value = 0;
    for (int width = 1; width <= 17; ++width)
        for (int i = 0; i < 400; ++i) {
            const int half = 1 << (width - 1);
            int delta = int(next_noise(seed) % uint32_t(2 * half)) - half;  // -half .. half-1
            if (i % 7 == 0) delta = i % 2 ? half - 1 : -half;               // the limits themselves
            if (i % 11 == 0) delta = i % 2 ? half - 8 : -half + 8;          // next to the escapes
            value = int(int16_t(uint16_t(value + delta)));
            widths.push_back(int16_t(value));
        }
    cases.push_back({"every width and its limits", widths, {}, 0.8});
    std::vector<int16_t> noise, extremes;
    for (int i = 0; i < 20000; ++i) {
        noise.push_back(int16_t(uint16_t(next_noise(seed))));
        extremes.push_back(i % 2 ? int16_t(-32768) : int16_t(32767));
    }
    cases.push_back({"full-scale noise", noise, {}, 1.07});
    cases.push_back({"alternating extremes", extremes, {}, 0.2});
    std::vector<int16_t> right;
    for (int i = 0; i < 40000; ++i) right.push_back(int16_t(std::lround(5000 * std::sin(two_pi * 331.0 * i / rate))));
    cases.push_back({"stereo", sine, right, 0.7});
    return cases;
}

TEST(itwriter, compressed_samples_decode_to_the_uncompressed_ones)
{
    for (const compressed_case& c : compressed_cases()) {
        SCOPED_TRACE(c.name);
        it_module m;
        m.orders = {0};
        m.patterns = {make_pattern(64, 1)};
        cell_at(m.patterns[0], 0, 0) = it_cell{60, 1, 64, 0, 0};
        it_sample s;
        s.pcm = c.left;
        s.right = c.right;
        m.samples = {s};
        const std::vector<float> raw = render(m, 2.0);
        m.compress_samples = true;
        const std::vector<float> compressed = render(m, 2.0);
        ASSERT_EQ(raw.size(), compressed.size());
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < raw.size(); ++i)
            if (raw[i] != compressed[i] && differing++ == 0) first = i / 2;
        EXPECT_EQ(differing, 0u) << "first differing frame " << first;
        const bool silent = std::all_of(c.left.begin(), c.left.end(), [](int16_t v) { return v == 0; });
        EXPECT_EQ(std::any_of(raw.begin(), raw.end(), [](float v) { return v != 0.0f; }), !silent);
        size_t packed = it214_compress(c.left).size() + (c.right.empty() ? 0 : it214_compress(c.right).size());
        const double raw_bytes = 2.0 * double(c.left.size() + c.right.size());
        EXPECT_LE(double(packed) / raw_bytes, c.largest_share) << packed << " bytes";
    }
}

TEST(itwriter, refuses_what_the_format_cannot_hold)
{
    struct bad_case {
        const char* name;
        void (*spoil)(it_module&);
    };
    const bad_case cases[] = {
        {"31 rows", [](it_module& m) { m.patterns[0] = make_pattern(31, 1); }},
        {"201 rows", [](it_module& m) { m.patterns[0] = make_pattern(201, 1); }},
        {"order without pattern", [](it_module& m) { m.orders.push_back(1); }},
        {"no orders", [](it_module& m) { m.orders.clear(); }},
        {"tempo 31", [](it_module& m) { m.tempo = 31; }},
        {"speed 0", [](it_module& m) { m.speed = 0; }},
        {"note 120", [](it_module& m) { cell_at(m.patterns[0], 0, 0).note = 120; }},
        {"volume 65", [](it_module& m) { cell_at(m.patterns[0], 0, 0).volume = 65; }},
        {"effect 27", [](it_module& m) { cell_at(m.patterns[0], 0, 0).effect = 27; }},
        {"loop past the end",
         [](it_module& m) {
             m.samples[0].loop = true;
             m.samples[0].loop_end = 11;
         }},
        {"sustain loop past the end",
         [](it_module& m) {
             m.samples[0].sustain_loop = true;
             m.samples[0].sustain_end = 11;
         }},
        {"stereo sides of different lengths", [](it_module& m) { m.samples[0].right.assign(9, 0); }},
        {"instrument without its sample", [](it_module& m) { m.instruments[0].sample = 2; }},
        {"note table of 119 notes", [](it_module& m) { m.instruments[0].note_samples.assign(119, 1); }},
        {"note table naming no sample", [](it_module& m) { m.instruments[0].note_samples.assign(120, 2); }},
        {"fadeout 1025", [](it_module& m) { m.instruments[0].fadeout = 1025; }},
        {"cutoff 128", [](it_module& m) { m.instruments[0].filter_cutoff = 128; }},
        {"new-note action 4", [](it_module& m) { m.instruments[0].new_note_action = 4; }},
        {"volume envelope above 64",
         [](it_module& m) {
             m.instruments[0].volume.nodes = {{0, 0}, {5, 65}};
         }},
        {"filter envelope below -32",
         [](it_module& m) {
             m.instruments[0].filter.nodes = {{0, -33}};
         }},
        {"envelope not starting at tick 0",
         [](it_module& m) {
             m.instruments[0].volume.nodes = {{1, 64}};
         }},
        {"envelope ticks not rising",
         [](it_module& m) {
             m.instruments[0].volume.nodes = {{0, 64}, {4, 32}, {4, 0}};
         }},
        {"26 envelope nodes",
         [](it_module& m) {
             for (int n = 0; n < 26; ++n) m.instruments[0].volume.nodes.push_back({n, 64});
         }},
        {"sustain past the last node",
         [](it_module& m) {
             m.instruments[0].volume.nodes = {{0, 64}, {4, 32}};
             m.instruments[0].volume.sustain_begin = 1;
             m.instruments[0].volume.sustain_end = 2;
         }},
        {"pattern too large when packed",
         [](it_module& m) {
             m.patterns[0] = make_pattern(200, 64);
             for (it_cell& c : m.patterns[0].cells) c = it_cell{60, 1, 64, 1, 6};
         }},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        it_module m;
        m.orders = {0};
        m.patterns = {make_pattern(32, 1)};
        it_sample s;
        s.pcm.assign(10, 0);
        m.samples = {s};
        m.instruments = {it_instrument{}};
        EXPECT_NO_THROW(write_it(m));
        c.spoil(m);
        EXPECT_THROW(write_it(m), std::invalid_argument);
    }
}

}  // namespace
