// The composition: our piece in A minor, 19 orders of 64 rows (4 bars of 16
// rows) at speed 6, tempo 125, written into an it_module note by note. Each
// order follows a plan (chords, drum groove, bass figure, arpeggio, lead
// motif); the odd orders 1 to 15 build from row 42 towards the cut on the next
// downbeat with a riser and a snare fill, a crash marks every cut, and order 18
// closes on A minor at row 16. music_bytes sets the mix volume from a
// libopenmpt rendering so that the peak stays under -1 dBFS. Called by
// make_music and the tests; cannot fail on its own data.
#include "level.h"
#include "make_music.h"
#include "synth.h"

#include <cmath>
#include <cstring>

namespace {

enum channel {
    ch_kick,
    ch_snare,
    ch_hat,
    ch_open_hat,
    ch_bass,
    ch_pad1,
    ch_pad2,
    ch_pad3,
    ch_lead,
    ch_echo,
    ch_arp,
    ch_riser,
    ch_crash,
    ch_bell,
    ch_count
};

const int channel_pan[ch_count] = {32, 30, 42, 22, 32, 14, 32, 50, 28, 46, 40, 32, 36, 20};

// Pad voicings (three notes around A3) and bass roots of the chords we use.
struct chord {
    const char* name;
    int pad[3];
    int bass;
};

const chord chords[] = {
    {"Am", {57, 60, 64}, 33}, {"F", {57, 60, 65}, 41},  {"C", {55, 60, 64}, 36}, {"G", {55, 59, 62}, 43},
    {"Dm", {57, 62, 65}, 38}, {"Em", {55, 59, 64}, 40}, {"E", {56, 59, 64}, 40},
};

const chord& find_chord(const char* name)
{
    for (const chord& c : chords)
        if (std::strcmp(c.name, name) == 0) return c;
    return chords[0];
}

// A note of a melody: bar (0..3), row in the bar (0..15), pitch, length in rows.
struct melody_note {
    int bar, row, note, length;
};
using melody = std::vector<melody_note>;

// The hook, over Am F C G.
const melody motif_hook = {
    {0, 0, 76, 6},  {0, 6, 74, 2}, {0, 8, 72, 4},  {0, 12, 74, 2}, {0, 14, 76, 2}, {1, 0, 77, 6},
    {1, 6, 76, 2},  {1, 8, 72, 6}, {1, 14, 69, 2}, {2, 0, 79, 6},  {2, 6, 76, 2},  {2, 8, 72, 4},
    {2, 12, 76, 4}, {3, 0, 74, 6}, {3, 6, 71, 2},  {3, 8, 67, 4},  {3, 12, 71, 2}, {3, 14, 74, 2},
};
// Its answer over Dm Am F E.
const melody motif_dark = {
    {0, 0, 81, 4},  {0, 4, 77, 4}, {0, 8, 74, 4}, {0, 12, 77, 4}, {1, 0, 76, 6},
    {1, 6, 72, 2},  {1, 8, 69, 8}, {2, 0, 77, 4}, {2, 4, 81, 4},  {2, 8, 84, 4},
    {2, 12, 81, 4}, {3, 0, 80, 6}, {3, 6, 76, 2}, {3, 8, 71, 4},  {3, 12, 68, 4},
};
// Long notes over F G Em Am.
const melody motif_slow = {
    {0, 0, 81, 14}, {1, 0, 83, 14}, {2, 0, 79, 12}, {2, 12, 76, 4}, {3, 0, 76, 8}, {3, 8, 81, 8},
};
// The greeting, in C major over C G Am F.
const melody motif_bright = {
    {0, 0, 79, 4}, {0, 4, 76, 2},  {0, 6, 79, 2}, {0, 8, 81, 4}, {0, 12, 79, 4}, {1, 0, 74, 4},
    {1, 4, 71, 2}, {1, 6, 74, 2},  {1, 8, 79, 8}, {2, 0, 72, 4}, {2, 4, 76, 2},  {2, 6, 81, 2},
    {2, 8, 79, 4}, {2, 12, 76, 4}, {3, 0, 77, 6}, {3, 6, 76, 2}, {3, 8, 74, 4},  {3, 12, 72, 4},
};
// A running riff over Am Em F G.
const melody motif_riff = {
    {0, 0, 81, 2}, {0, 2, 76, 2}, {0, 4, 81, 2}, {0, 6, 84, 2}, {0, 8, 83, 4}, {0, 12, 81, 4},
    {1, 0, 79, 2}, {1, 2, 76, 2}, {1, 4, 79, 2}, {1, 6, 83, 2}, {1, 8, 81, 4}, {1, 12, 79, 4},
    {2, 0, 81, 2}, {2, 2, 77, 2}, {2, 4, 81, 2}, {2, 6, 84, 2}, {2, 8, 81, 4}, {2, 12, 77, 4},
    {3, 0, 79, 2}, {3, 2, 74, 2}, {3, 4, 79, 2}, {3, 6, 83, 2}, {3, 8, 86, 8},
};
// High and wide over Am F Dm E.
const melody motif_tunnel = {
    {0, 0, 84, 8}, {0, 8, 83, 4}, {0, 12, 81, 4}, {1, 0, 81, 8}, {1, 8, 79, 4}, {1, 12, 77, 4},
    {2, 0, 77, 8}, {2, 8, 76, 4}, {2, 12, 74, 4}, {3, 0, 76, 4}, {3, 4, 80, 4}, {3, 8, 83, 8},
};
// The hook's return over F G Am Am.
const melody motif_return = {
    {0, 0, 84, 6}, {0, 6, 81, 2},  {0, 8, 77, 4},  {0, 12, 81, 4}, {1, 0, 83, 6},
    {1, 6, 79, 2}, {1, 8, 74, 4},  {1, 12, 79, 4}, {2, 0, 76, 6},  {2, 6, 74, 2},
    {2, 8, 72, 4}, {2, 12, 74, 2}, {2, 14, 76, 2}, {3, 0, 81, 12}, {3, 12, 76, 4},
};

enum drum_style { drums_none, drums_four, drums_half, drums_break, drums_drive };
enum bass_style { bass_none, bass_long, bass_offbeat, bass_sync, bass_sixteenths, bass_octaves };

struct order_plan {
    const char* chords[4];
    drum_style drums;
    int drums_from;  // first row with drums
    bass_style bass;
    int arp_step;  // rows between arpeggio notes, 0: none
    const melody* lead;
    bool bell_intro;  // bell arpeggio in quarter notes
    int pad_volume;
    bool build;  // riser and snare fill from row 42
    bool fill;   // snare fill in the last bar only
    bool crash;  // crash on row 0
};

const order_plan plan[18] = {
    // title: pads, bells and the bass; the groove comes in on the second pass
    {{"Am", "F", "C", "G"}, drums_none, 64, bass_long, 0, nullptr, true, 52, false, false, false},
    {{"Am", "F", "C", "G"}, drums_four, 32, bass_long, 2, nullptr, true, 46, true, false, false},
    // prism field: the full groove, arpeggio on top
    {{"Am", "F", "C", "G"}, drums_four, 0, bass_offbeat, 1, nullptr, false, 36, false, false, true},
    {{"Am", "F", "C", "G"}, drums_four, 0, bass_offbeat, 1, nullptr, false, 36, true, false, false},
    // frames: the hook
    {{"Am", "F", "C", "G"}, drums_four, 0, bass_offbeat, 2, &motif_hook, false, 34, false, false, true},
    {{"Am", "F", "C", "G"}, drums_four, 0, bass_offbeat, 2, &motif_hook, false, 34, true, false, false},
    // wheels: darker chords, syncopated bass
    {{"Dm", "Am", "F", "E"}, drums_drive, 0, bass_sync, 2, &motif_dark, false, 34, false, false, true},
    {{"Dm", "Am", "F", "E"}, drums_drive, 0, bass_sync, 2, &motif_dark, false, 34, true, false, false},
    // chaos: half time, an arpeggio in threes against the bar
    {{"F", "G", "Em", "Am"}, drums_half, 0, bass_long, 3, &motif_slow, true, 40, false, false, true},
    {{"F", "G", "Em", "Am"}, drums_half, 0, bass_long, 3, &motif_slow, true, 40, true, false, false},
    // greetings: the major side, bouncing
    {{"C", "G", "Am", "F"}, drums_break, 0, bass_octaves, 2, &motif_bright, false, 34, false, false, true},
    {{"C", "G", "Am", "F"}, drums_break, 0, bass_octaves, 2, &motif_bright, false, 34, true, false, false},
    // rows: driving sixteenths
    {{"Am", "Em", "F", "G"}, drums_drive, 0, bass_sixteenths, 1, &motif_riff, false, 32, false, false, true},
    {{"Am", "Em", "F", "G"}, drums_drive, 0, bass_sixteenths, 1, &motif_riff, false, 32, true, false, false},
    // globe: wide and high
    {{"Am", "F", "Dm", "E"}, drums_four, 0, bass_sync, 3, &motif_tunnel, true, 38, false, false, true},
    {{"Am", "F", "Dm", "E"}, drums_four, 0, bass_sync, 3, &motif_tunnel, true, 38, true, false, false},
    // tunnel: the hook returns
    {{"F", "G", "Am", "Am"}, drums_four, 0, bass_offbeat, 1, &motif_return, false, 34, false, true, true},
    // finale
    {{"Am", "F", "C", "G"}, drums_drive, 0, bass_offbeat, 1, &motif_hook, true, 36, false, false, true},
};

void put(it_pattern& p, int row, int ch, int note, int sample, int volume)
{
    if (row < 0 || row >= p.rows) return;
    cell_at(p, row, ch) = it_cell{note, sample, volume, 0, 0};
}

// Ends the note of a channel at a row that nothing else uses.
void cut(it_pattern& p, int row, int ch)
{
    if (row < 0 || row >= p.rows) return;
    it_cell& c = cell_at(p, row, ch);
    if (c.note < 0) c.note = it_note_cut;
}

void write_drums(it_pattern& p, drum_style style, int from, int until)
{
    for (int row = from; row < until; ++row) {
        const int r = row % 16;
        bool kick = false, snare = false;
        int hat = -1, open = -1;
        switch (style) {
        case drums_none: break;
        case drums_four:
            kick = r % 4 == 0;
            snare = r == 4 || r == 12;
            if (r % 2 == 0) hat = r % 4 == 2 ? 40 : 22;
            break;
        case drums_drive:
            kick = r % 4 == 0;
            snare = r == 4 || r == 12;
            hat = r % 2 == 0 ? 34 : 20;
            if (r % 4 == 2) {
                open = 34;
                hat = -1;
            }
            break;
        case drums_half:
            kick = r == 0 || r == 10;
            snare = r == 8;
            hat = r % 2 == 0 ? 36 : 18;
            break;
        case drums_break:
            kick = r == 0 || r == 7 || r == 10;
            snare = r == 4 || r == 12;
            hat = r % 4 == 2 ? 38 : 20;
            if (r == 14) {
                open = 32;
                hat = -1;
            }
            break;
        }
        if (kick) put(p, row, ch_kick, 60, smp_kick, 64);
        if (snare) put(p, row, ch_snare, 60, smp_snare, 50);
        if (hat >= 0) put(p, row, ch_hat, 60, smp_hat, hat);
        if (open >= 0) put(p, row, ch_open_hat, 60, smp_open_hat, open);
    }
}

// Snare in eighths from row 48, sixteenths from row 56, growing louder.
void write_fill(it_pattern& p, int from)
{
    for (int row = from; row < 64; ++row) {
        const bool sixteenth = row >= 56;
        if (!sixteenth && row % 2 == 1) continue;
        put(p, row, ch_snare, 60, smp_snare, 28 + (row - 48) * 2);
        if (row >= 56) cell_at(p, row, ch_kick) = it_cell{};
        if (row % 4 == 0 && row < 56) put(p, row, ch_kick, 60, smp_kick, 60);
    }
    put(p, 56, ch_kick, 60, smp_kick, 60);
}

void write_bass(it_pattern& p, bass_style style, int bar, int root)
{
    const int base = bar * 16;
    switch (style) {
    case bass_none: break;
    case bass_long:
        put(p, base, ch_bass, root, smp_bass, 48);
        put(p, base + 10, ch_bass, root + 12, smp_bass, 36);
        put(p, base + 12, ch_bass, root, smp_bass, 44);
        break;
    case bass_offbeat:
        for (int r = 2; r < 16; r += 4) {
            put(p, base + r, ch_bass, root, smp_bass, 50);
            cut(p, base + r + 2, ch_bass);
        }
        put(p, base, ch_bass, root, smp_bass, 40);
        cut(p, base + 1, ch_bass);
        break;
    case bass_sync: {
        const int rows[] = {0, 3, 6, 10, 12, 14};
        const int octave[] = {0, 0, 12, 0, 12, 0};
        for (int i = 0; i < 6; ++i) put(p, base + rows[i], ch_bass, root + octave[i], smp_bass, 48);
        cut(p, base + 2, ch_bass);
        cut(p, base + 8, ch_bass);
        break;
    }
    case bass_sixteenths:
        for (int r = 0; r < 16; ++r)
            put(p, base + r, ch_bass, root + (r % 8 == 6 ? 12 : 0), smp_bass, r % 4 == 0 ? 50 : 38);
        break;
    case bass_octaves:
        for (int r = 0; r < 16; r += 2) {
            put(p, base + r, ch_bass, root + (r % 4 == 2 ? 12 : 0), smp_bass, 48);
            cut(p, base + r + 1, ch_bass);
        }
        break;
    }
}

void write_melody(it_pattern& p, const melody& m, int transpose)
{
    for (const melody_note& n : m) {
        const int row = n.bar * 16 + n.row;
        put(p, row, ch_lead, n.note + transpose, smp_lead, 44);
        cut(p, row + n.length, ch_lead);
        put(p, row + 3, ch_echo, n.note + transpose, smp_lead, 18);
        cut(p, row + 3 + n.length, ch_echo);
    }
}

void write_pads(it_pattern& p, const chord& c, int row, int volume)
{
    for (int v = 0; v < 3; ++v) put(p, row, ch_pad1 + v, c.pad[v], smp_pad, volume);
}

it_pattern compose_order(int order)
{
    const order_plan& o = plan[order];
    it_pattern p = make_pattern(64, ch_count);
    for (int bar = 0; bar < 4; ++bar) {
        const chord& c = find_chord(o.chords[bar]);
        const int base = bar * 16;
        if (bar == 0 || std::strcmp(o.chords[bar], o.chords[bar - 1]) != 0) write_pads(p, c, base, o.pad_volume);
        write_bass(p, o.bass, bar, c.bass);
        if (o.arp_step > 0) {
            const int tones[4] = {c.pad[0] + 12, c.pad[1] + 12, c.pad[2] + 12, c.pad[0] + 24};
            for (int r = 0; r < 16; r += o.arp_step) {
                const int i = (base + r) / o.arp_step;
                put(p, base + r, ch_arp, tones[i % 4], smp_pluck, r % 4 == 0 ? 40 : 30);
            }
        }
        if (o.bell_intro)
            for (int r = 0; r < 16; r += 4) put(p, base + r, ch_bell, c.pad[(r / 4) % 3] + 24, smp_bell, 28);
    }
    write_drums(p, o.drums, o.drums_from, 64);
    if (o.lead) write_melody(p, *o.lead, 0);
    if (o.crash) put(p, 0, ch_crash, 60, smp_crash, 40);
    if (o.build) {
        put(p, 42, ch_riser, 60, smp_riser, 48);
        write_fill(p, 48);
        cut(p, 56, ch_arp);
        for (int row = 57; row < 64; ++row) cell_at(p, row, ch_arp) = it_cell{};
    }
    if (o.fill) write_fill(p, 56);
    return p;
}

// Order 18: F and G, then the closing A minor chord at row 16, held and
// faded out after the end of the demo at row 38.
it_pattern compose_ending()
{
    it_pattern p = make_pattern(64, ch_count);
    write_pads(p, find_chord("F"), 0, 38);
    write_pads(p, find_chord("G"), 8, 38);
    put(p, 0, ch_bass, 41, smp_bass, 48);
    put(p, 8, ch_bass, 43, smp_bass, 48);
    put(p, 0, ch_lead, 84, smp_lead, 44);
    put(p, 8, ch_lead, 83, smp_lead, 44);
    put(p, 3, ch_echo, 84, smp_lead, 18);
    put(p, 11, ch_echo, 83, smp_lead, 18);
    write_drums(p, drums_four, 0, 16);
    for (int row = 12; row < 16; ++row) put(p, row, ch_snare, 60, smp_snare, 30 + 4 * (row - 12));

    const chord& am = find_chord("Am");
    write_pads(p, am, 16, 44);
    put(p, 16, ch_bass, 33, smp_bass, 54);
    put(p, 16, ch_lead, 81, smp_lead, 40);
    put(p, 19, ch_echo, 81, smp_lead, 18);
    put(p, 16, ch_kick, 60, smp_kick, 64);
    put(p, 16, ch_crash, 60, smp_crash, 44);
    put(p, 16, ch_bell, 93, smp_bell, 34);
    put(p, 16, ch_arp, 69, smp_pluck, 40);
    for (int r = 20; r < 40; r += 4) put(p, r, ch_arp, am.pad[(r / 4) % 3] + 12, smp_pluck, 30);
    cut(p, 40, ch_arp);
    const int fading[] = {ch_bass, ch_pad1, ch_pad2, ch_pad3, ch_lead, ch_echo};
    for (int ch : fading)
        for (int row = 42; row < 64; ++row) {
            it_cell& c = cell_at(p, row, ch);
            c.effect = 4;    // D: volume slide
            c.param = 0x02;  // down by 2 on every tick after the first
        }
    return p;
}

}  // namespace

it_module compose_music()
{
    it_module m;
    m.name = "prisms and clouds";
    m.speed = 6;
    m.tempo = 125;
    m.global_volume = 128;
    m.mix_volume = 48;
    for (int ch = 0; ch < ch_count; ++ch) m.channel_pan.push_back(channel_pan[ch]);
    m.samples = synth_all_samples();
    for (int order = 0; order < 18; ++order) m.patterns.push_back(compose_order(order));
    m.patterns.push_back(compose_ending());
    for (int order = 0; order < 19; ++order) m.orders.push_back(order);
    return m;
}

// The mix volume scales the whole rendering linearly: set it from one
// measure so that the peak lands just under -1.5 dBFS, then step it down while
// the rendering still peaks above that.
std::vector<uint8_t> music_bytes()
{
    it_module m = compose_music();
    std::vector<uint8_t> bytes = write_it(m);
    const double target = std::pow(10.0, -1.5 / 20.0);
    module_level level = measure_module(bytes);
    if (!level.loaded || level.peak <= 0) return bytes;
    m.mix_volume = int(std::floor(m.mix_volume * target / level.peak));
    m.mix_volume = m.mix_volume < 1 ? 1 : m.mix_volume > 128 ? 128 : m.mix_volume;
    bytes = write_it(m);
    for (level = measure_module(bytes); level.peak > target && m.mix_volume > 1; level = measure_module(bytes)) {
        --m.mix_volume;
        bytes = write_it(m);
    }
    return bytes;
}
