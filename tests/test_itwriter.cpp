// The module writer, read back by libopenmpt: order list, pattern lengths,
// speed, tempo and duration for a table of small modules; the cells of a
// pattern (notes, samples, volume and effect columns); a sample that sounds;
// and the input the writer must refuse.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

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
        EXPECT_NO_THROW(write_it(m));
        c.spoil(m);
        EXPECT_THROW(write_it(m), std::invalid_argument);
    }
}

}  // namespace
