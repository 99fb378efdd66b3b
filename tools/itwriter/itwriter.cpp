// Impulse Tracker module writer: lays out the header, the order list, the
// offset tables, the instrument headers, the sample headers, the packed
// patterns and the sample data (as it is, or compressed by it214.cpp), in
// that order. Called by the music generator and the tests; throws
// std::invalid_argument on input that the format cannot hold.
#include "itwriter.h"

#include "it214.h"

#include <cstdio>
#include <initializer_list>
#include <stdexcept>

namespace {

void put_u8(std::vector<uint8_t>& out, int value) { out.push_back(uint8_t(value)); }

void put_u16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void put_u32(std::vector<uint8_t>& out, uint32_t value)
{
    put_u16(out, value & 0xFFFF);
    put_u16(out, value >> 16);
}

void set_u32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

void put_text(std::vector<uint8_t>& out, const std::string& text, size_t size)
{
    for (size_t i = 0; i < size; ++i) out.push_back(i < text.size() && i + 1 < size ? uint8_t(text[i]) : 0);
}

void put_magic(std::vector<uint8_t>& out, const char* magic)
{
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(magic[i]));
}

void check(bool ok, const char* what)
{
    if (!ok) throw std::invalid_argument(what);
}

void check_range(int value, int low, int high, const char* what) { check(value >= low && value <= high, what); }

void check_cell(const it_cell& c)
{
    check(c.note <= 119 || c.note == it_note_off || c.note == it_note_cut, "note out of range");
    check_range(c.sample, 0, 99, "instrument or sample number out of range");
    check(c.volume <= 64 || (c.volume >= 128 && c.volume <= 192), "volume column out of range");
    check_range(c.effect, 0, 26, "effect out of range");
    check_range(c.param, 0, 255, "effect parameter out of range");
}

std::vector<uint8_t> pack_pattern(const it_pattern& p)
{
    check_range(p.rows, 32, 200, "pattern rows out of range");
    check_range(p.channels, 1, it_max_channels, "pattern channels out of range");
    check(p.cells.size() == size_t(p.rows) * size_t(p.channels), "pattern cell count mismatch");
    std::vector<uint8_t> data;
    for (int row = 0; row < p.rows; ++row) {
        for (int ch = 0; ch < p.channels; ++ch) {
            const it_cell& c = p.cells[size_t(row) * p.channels + ch];
            check_cell(c);
            int mask =
                (c.note >= 0 ? 1 : 0) | (c.sample > 0 ? 2 : 0) | (c.volume >= 0 ? 4 : 0) | (c.effect > 0 ? 8 : 0);
            if (mask == 0) continue;
            put_u8(data, (ch + 1) | 0x80);
            put_u8(data, mask);
            if (mask & 1) put_u8(data, c.note);
            if (mask & 2) put_u8(data, c.sample);
            if (mask & 4) put_u8(data, c.volume);
            if (mask & 8) {
                put_u8(data, c.effect);
                put_u8(data, c.param);
            }
        }
        put_u8(data, 0);
    }
    check(data.size() <= 0xFFFF, "packed pattern too large");
    std::vector<uint8_t> out;
    put_u16(out, uint32_t(data.size()));
    put_u16(out, uint32_t(p.rows));
    put_u32(out, 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

void check_envelope(const it_envelope& e, int low, int high)
{
    check(e.nodes.size() <= 25, "too many envelope nodes");
    for (size_t n = 0; n < e.nodes.size(); ++n) {
        check_range(e.nodes[n].value, low, high, "envelope value out of range");
        check_range(e.nodes[n].tick, 0, 65535, "envelope tick out of range");
        check(n == 0 ? e.nodes[n].tick == 0 : e.nodes[n].tick > e.nodes[n - 1].tick, "envelope ticks must rise from 0");
    }
    const int count = int(e.nodes.size());
    check(e.sustain_begin < 0 || (e.sustain_begin <= e.sustain_end && e.sustain_end < count), "bad sustain loop");
}

void check_module(const it_module& m)
{
    check_range(m.speed, 1, 255, "speed out of range");
    check_range(m.tempo, 32, 255, "tempo out of range");
    check_range(m.global_volume, 0, 128, "global volume out of range");
    check_range(m.mix_volume, 0, 128, "mix volume out of range");
    check_range(m.separation, 0, 128, "separation out of range");
    check(!m.orders.empty() && m.orders.size() <= 255, "order count out of range");
    check(m.patterns.size() <= 200, "too many patterns");
    check(m.samples.size() <= 99, "too many samples");
    check(m.instruments.size() <= 99, "too many instruments");
    check(m.channel_pan.size() <= it_max_channels && m.channel_volume.size() <= it_max_channels, "too many channels");
    for (int pan : m.channel_pan) check_range(pan, 0, 64, "channel pan out of range");
    for (int vol : m.channel_volume) check_range(vol, 0, 64, "channel volume out of range");
    for (int order : m.orders)
        check(order == 254 || (order >= 0 && size_t(order) < m.patterns.size()), "order names no pattern");
    for (const it_sample& s : m.samples) {
        check_range(s.default_volume, 0, 64, "sample volume out of range");
        check_range(s.global_volume, 0, 64, "sample global volume out of range");
        check(!s.loop || (s.loop_begin < s.loop_end && s.loop_end <= s.pcm.size()), "bad sample loop");
        check(!s.sustain_loop || (s.sustain_begin < s.sustain_end && s.sustain_end <= s.pcm.size()),
              "bad sustain loop");
        check(s.c5_speed > 0 && s.c5_speed <= 9999999, "C-5 speed out of range");
        check(s.right.empty() || s.right.size() == s.pcm.size(), "stereo channels of different lengths");
    }
    for (const it_instrument& i : m.instruments) {
        check(i.sample >= 1 && size_t(i.sample) <= m.samples.size(), "instrument names no sample");
        check(i.note_samples.empty() || i.note_samples.size() == 120, "note-to-sample table not of 120 notes");
        for (int s : i.note_samples) check(s >= 1 && size_t(s) <= m.samples.size(), "instrument names no sample");
        check_range(i.new_note_action, it_nna_cut, it_nna_note_fade, "new-note action out of range");
        check_range(i.fadeout, 0, 1024, "fadeout out of range");
        check_range(i.global_volume, 0, 128, "instrument global volume out of range");
        check_range(i.filter_cutoff, -1, 127, "filter cutoff out of range");
        check_range(i.filter_resonance, -1, 127, "filter resonance out of range");
        check_envelope(i.volume, 0, 64);
        check_envelope(i.filter, -32, 32);
    }
}

// Flags byte, node count, loop begin and end (unused), sustain loop begin and
// end, 25 nodes of (value, tick), one reserved byte: 82 bytes.
void put_envelope(std::vector<uint8_t>& out, const it_envelope& e, int extra_flags)
{
    const bool on = !e.nodes.empty();
    const bool sustain = e.sustain_begin >= 0;
    put_u8(out, on ? (1 | (sustain ? 4 : 0) | extra_flags) : 0);
    put_u8(out, int(e.nodes.size()));
    put_u8(out, 0);
    put_u8(out, 0);
    put_u8(out, sustain ? e.sustain_begin : 0);
    put_u8(out, sustain ? e.sustain_end : 0);
    for (size_t n = 0; n < 25; ++n) {
        const it_envelope_node node = n < e.nodes.size() ? e.nodes[n] : it_envelope_node{0, 0};
        put_u8(out, uint8_t(int8_t(node.value)));
        put_u16(out, uint32_t(node.tick));
    }
    put_u8(out, 0);
}

// One instrument header (554 bytes): every note of the keyboard plays its own
// pitch on the instrument's one sample, or on the sample its table names.
void put_instrument(std::vector<uint8_t>& out, const it_instrument& i)
{
    put_magic(out, "IMPI");
    put_text(out, "", 12);
    put_u8(out, 0);
    put_u8(out, i.new_note_action);
    put_u8(out, 0);  // no duplicate check
    put_u8(out, 0);
    put_u16(out, uint32_t(i.fadeout));
    put_u8(out, 0);   // no pitch-pan separation
    put_u8(out, 60);  // around C-5
    put_u8(out, i.global_volume);
    put_u8(out, 128 | 32);  // default pan not used
    put_u8(out, 0);         // no random volume
    put_u8(out, 0);         // no random pan
    put_u16(out, 0x0214);
    put_u8(out, 0);
    put_u8(out, 0);
    put_text(out, i.name, 26);
    put_u8(out, i.filter_cutoff >= 0 ? 128 | i.filter_cutoff : 0);
    put_u8(out, i.filter_resonance >= 0 ? 128 | i.filter_resonance : 0);
    put_u8(out, 0);  // no MIDI channel, program or bank
    put_u8(out, 0);
    put_u16(out, 0);
    for (int note = 0; note < 120; ++note) {
        put_u8(out, note);
        put_u8(out, i.note_samples.empty() ? i.sample : i.note_samples[size_t(note)]);
    }
    put_envelope(out, i.volume, 0);
    put_envelope(out, it_envelope{}, 0);  // no pan envelope
    put_envelope(out, i.filter, 128);     // the pitch envelope, used as a filter envelope
    put_u32(out, 0);
}

}  // namespace

it_pattern make_pattern(int rows, int channels)
{
    it_pattern p;
    p.rows = rows;
    p.channels = channels;
    p.cells.assign(size_t(rows > 0 ? rows : 0) * size_t(channels > 0 ? channels : 0), it_cell{});
    return p;
}

it_cell& cell_at(it_pattern& pattern, int row, int channel)
{
    return pattern.cells.at(size_t(row) * pattern.channels + channel);
}

namespace {

// The file's header: the song's settings, the channels' pans and volumes and
// the order list closed by 255.
void put_header(std::vector<uint8_t>& out, const it_module& m)
{
    put_magic(out, "IMPM");
    put_text(out, m.name, 26);
    put_u16(out, 0x1004);
    put_u16(out, uint32_t(m.orders.size() + 1));  // with the closing 255
    put_u16(out, uint32_t(m.instruments.size()));
    put_u16(out, uint32_t(m.samples.size()));
    put_u16(out, uint32_t(m.patterns.size()));
    put_u16(out, 0x0214);
    put_u16(out, 0x0214);
    put_u16(out, 1 | 8 | (m.instruments.empty() ? 0 : 4));  // stereo, linear slides, instruments
    put_u16(out, 0);
    put_u8(out, m.global_volume);
    put_u8(out, m.mix_volume);
    put_u8(out, m.speed);
    put_u8(out, m.tempo);
    put_u8(out, m.separation);
    put_u8(out, 0);
    put_u16(out, 0);
    put_u32(out, 0);
    put_u32(out, 0);
    for (size_t ch = 0; ch < it_max_channels; ++ch) put_u8(out, ch < m.channel_pan.size() ? m.channel_pan[ch] : 32);
    for (size_t ch = 0; ch < it_max_channels; ++ch)
        put_u8(out, ch < m.channel_volume.size() ? m.channel_volume[ch] : 64);
    for (int order : m.orders) put_u8(out, order);
    put_u8(out, 255);
}

// A table of `count` offsets, all 0 until set_u32 fills them in; returns
// where it starts.
size_t put_offset_table(std::vector<uint8_t>& out, size_t count)
{
    const size_t table = out.size();
    for (size_t i = 0; i < count; ++i) put_u32(out, 0);
    return table;
}

// A sample's header; returns where its data's offset is to be written.
size_t put_sample_header(std::vector<uint8_t>& out, const it_sample& s, bool compressed)
{
    put_magic(out, "IMPS");
    put_text(out, "", 12);
    put_u8(out, 0);
    put_u8(out, s.global_volume);
    put_u8(out,
           (s.pcm.empty() ? 0 : 1) | 2 | (s.right.empty() ? 0 : 4) | (compressed ? 8 : 0) | (s.loop ? 16 : 0) |
               (s.sustain_loop ? 32 : 0));
    put_u8(out, s.default_volume);
    put_text(out, s.name, 26);
    put_u8(out, 1);   // signed samples
    put_u8(out, 32);  // default pan not used
    put_u32(out, uint32_t(s.pcm.size()));
    put_u32(out, s.loop ? s.loop_begin : 0);
    put_u32(out, s.loop ? s.loop_end : 0);
    put_u32(out, s.c5_speed);
    put_u32(out, s.sustain_loop ? s.sustain_begin : 0);
    put_u32(out, s.sustain_loop ? s.sustain_end : 0);
    const size_t data_offset_field = out.size();
    put_u32(out, 0);
    put_u32(out, 0);  // no vibrato
    return data_offset_field;
}

// A sample's data: a stereo sample stores its left channel, then its right.
void put_sample_data(std::vector<uint8_t>& out, const it_sample& s, bool compressed)
{
    for (const std::vector<int16_t>* channel : {&s.pcm, &s.right}) {
        if (compressed) {
            const std::vector<uint8_t> packed_channel = it214_compress(*channel);
            out.insert(out.end(), packed_channel.begin(), packed_channel.end());
        } else {
            for (int16_t v : *channel) put_u16(out, uint16_t(v));
        }
    }
}

}  // namespace

std::vector<uint8_t> write_it(const it_module& m)
{
    check_module(m);
    std::vector<std::vector<uint8_t>> packed;
    for (const it_pattern& p : m.patterns) packed.push_back(pack_pattern(p));

    std::vector<uint8_t> out;
    put_header(out, m);
    const size_t instrument_table = put_offset_table(out, m.instruments.size());
    const size_t sample_table = put_offset_table(out, m.samples.size());
    const size_t pattern_table = put_offset_table(out, m.patterns.size());
    for (size_t i = 0; i < m.instruments.size(); ++i) {
        set_u32(out, instrument_table + 4 * i, uint32_t(out.size()));
        put_instrument(out, m.instruments[i]);
    }
    std::vector<size_t> data_offset_fields;
    for (size_t i = 0; i < m.samples.size(); ++i) {
        set_u32(out, sample_table + 4 * i, uint32_t(out.size()));
        data_offset_fields.push_back(put_sample_header(out, m.samples[i], m.compress_samples));
    }
    for (size_t i = 0; i < packed.size(); ++i) {
        set_u32(out, pattern_table + 4 * i, uint32_t(out.size()));
        out.insert(out.end(), packed[i].begin(), packed[i].end());
    }
    for (size_t i = 0; i < m.samples.size(); ++i) {
        set_u32(out, data_offset_fields[i], uint32_t(out.size()));
        put_sample_data(out, m.samples[i], m.compress_samples);
    }
    return out;
}

bool save_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}
