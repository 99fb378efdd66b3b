// The composition: our piece in A minor, 19 orders of 64 rows (4 bars of 16
// rows) at speed 6, tempo 125, written into an it_module note by note. Each
// order follows a plan: its harmony (chords with inversions, suspensions and
// passing chords, one or two to a bar), drum groove, bass figure, arpeggio,
// lead and counter line, levels, the rows where kick and bass rest (the
// breakdowns), and one of eight builds towards the cut on the next downbeat
// (odd orders 1 to 15, from row 42). The second order of each scene varies
// the first (another bass figure, busier drums, a counter line, the lead an
// octave up). The piece grows from a sparse, quiet opening under the title;
// the greetings (orders 10 and 11) move to A major and back; order 18
// strikes the closing A minor chord at row 8 and lets it ring out by row 37,
// before the demo ends at row 38. music_bytes sets the mix volume
// from the measured true peak. Called by make_music and the tests; cannot
// fail on its own data.
#include <cmath>
#include <cstring>

#include "instruments.h"
#include "make_music.h"
#include "report.h"
#include "synth.h"

namespace {

enum channel {
    ch_kick,
    ch_snare,
    ch_hat,
    ch_open_hat,
    ch_crash,
    ch_fx,
    ch_bass,
    ch_pad1,
    ch_pad2,
    ch_pad3,
    ch_lead,
    ch_echo_left,
    ch_echo_right,
    ch_counter,
    ch_pluck,
    ch_bell,
    ch_count
};

// Kick, bass and lead sit in the centre. The samples are mono, so the field
// comes from here: the pad's three voices left, centre and right, the
// arpeggio and the bells on opposite sides, hats, snare, cymbals, effects
// and the counter line aside; the lead's echoes bounce left and right.
const int channel_pan[ch_count] = {32, 26, 46, 18, 24, 40, 32, 2, 32, 62, 32, 6, 58, 54, 14, 50};

// Pad voicings (three notes around A-4, 220 Hz) and bass notes of the chords
// we use; slash chords put another chord tone in the bass.
struct chord {
    const char* name;
    int pad[3];
    int bass;
};

const chord chords[] = {
    {"Am", {57, 60, 64}, 33},    {"Am/C", {57, 60, 64}, 36},  {"Am/G", {57, 60, 64}, 43}, {"Am7", {55, 60, 64}, 33},
    {"Fmaj7", {57, 60, 64}, 41}, {"F", {57, 60, 65}, 41},     {"F/A", {57, 60, 65}, 45},  {"C", {55, 60, 64}, 36},
    {"C/E", {55, 60, 64}, 40},   {"G", {55, 59, 62}, 43},     {"G/B", {55, 59, 62}, 35},  {"Gsus4", {55, 60, 62}, 43},
    {"Dm", {57, 62, 65}, 38},    {"Dm/F", {57, 62, 65}, 41},  {"Dm7", {57, 60, 65}, 38},  {"Em", {55, 59, 64}, 40},
    {"E", {56, 59, 64}, 40},     {"Esus4", {57, 59, 64}, 40}, {"Am9", {57, 59, 64}, 33},
};

const chord& find_chord(const char* name)
{
    for (const chord& c : chords)
        if (std::strcmp(c.name, name) == 0) return c;
    return chords[0];
}

// A chord change at a row of the order.
struct change {
    int row;
    const char* chord;
};
using harmony = std::vector<change>;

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

enum drum_style { drums_none, drums_four, drums_drive, drums_half, drums_break };
enum bass_style { bass_none, bass_long, bass_pulse, bass_walk, bass_sync, bass_sixteenths, bass_octaves };
enum counter_style { counter_none, counter_chord_tones, counter_melody_third };

struct order_plan {
    harmony chords;
    drum_style drums;
    bool busy;  // the second pass: sixteenth hats, ghost snares, an extra kick
    bass_style bass;
    int rest_from, rest_until;  // rows where kick and bass rest (a breakdown)
    int arp_step;               // rows between pluck notes, 0: none
    const melody* lead;
    int lead_transpose;
    counter_style counter;
    bool bell;
    int pad_volume, lead_volume, drum_volume;
    int build;    // 1..8: the build into the next cut, 0: none
    int level;    // global volume of the order (0..128); a breakdown plays at 2/5 of it
    int key = 0;  // every pitched part moved by this many semitones
};

const harmony h_title_a = {{0, "Am"}, {16, "Fmaj7"}, {32, "C/E"}, {48, "Gsus4"}, {56, "G"}};
const harmony h_title_b = {{0, "Am"}, {8, "Am/G"}, {16, "Fmaj7"}, {32, "C/E"}, {48, "Esus4"}, {56, "E"}};
const harmony h_prism_a = {{0, "Am"}, {16, "F"}, {32, "C"}, {48, "G/B"}};
const harmony h_prism_b = {{0, "Am"}, {8, "Am/G"}, {16, "Fmaj7"}, {32, "C/E"}, {48, "Esus4"}, {56, "E"}};
const harmony h_hook_a = {{0, "Am"}, {16, "F"}, {32, "C"}, {48, "G"}};
const harmony h_hook_b = {{0, "Am"}, {16, "F"}, {24, "F/A"}, {32, "C/E"}, {48, "G/B"}, {56, "Gsus4"}};
const harmony h_dark_a = {{0, "Dm"}, {16, "Am/C"}, {32, "F"}, {48, "E"}};
const harmony h_dark_b = {{0, "Dm7"}, {16, "Am/C"}, {32, "F"}, {40, "Dm/F"}, {48, "Esus4"}, {56, "E"}};
const harmony h_slow_a = {{0, "F"}, {16, "G"}, {32, "Em"}, {48, "Am"}};
const harmony h_slow_b = {{0, "Fmaj7"}, {16, "G/B"}, {32, "Em"}, {40, "Am/C"}, {48, "Am"}, {56, "Am/G"}};
const harmony h_bright_a = {{0, "C"}, {16, "G/B"}, {32, "Am"}, {48, "F"}};
const harmony h_bright_b = {{0, "C"}, {16, "G/B"}, {32, "Am"}, {40, "Am/G"}, {48, "F"}, {56, "G"}};
const harmony h_riff_a = {{0, "Am"}, {16, "Em"}, {32, "F"}, {48, "G"}};
const harmony h_riff_b = {{0, "Am"}, {16, "Em"}, {32, "F"}, {40, "Dm/F"}, {48, "Gsus4"}, {56, "G"}};
const harmony h_globe_a = {{0, "Am"}, {16, "F"}, {32, "Dm"}, {48, "E"}};
const harmony h_globe_b = {{0, "Am"}, {8, "Am/G"}, {16, "F"}, {32, "Dm/F"}, {48, "Esus4"}, {56, "E"}};
const harmony h_return = {{0, "F"}, {16, "G"}, {32, "Am"}, {48, "Am/G"}};
const harmony h_finale = {{0, "Am"}, {16, "Fmaj7"}, {32, "C/E"}, {48, "G"}};

// The plan of orders 0 to 17 (order 18 is the ending).
const order_plan plan[18] = {
    // title: pads and bells alone, quiet; the bass steals in on the second pass
    {h_title_a, drums_none, false, bass_none, 0, 0, 0, nullptr, 0, counter_none, true, 18, 0, 0, 0, 128},
    {h_title_b, drums_none, false, bass_long, 0, 16, 4, nullptr, 0, counter_none, true, 32, 0, 40, 1, 128},
    // prism field: the groove comes in, the pluck on top
    {h_prism_a, drums_four, false, bass_pulse, 0, 0, 2, nullptr, 0, counter_none, false, 36, 0, 52, 0, 112},
    {h_prism_b, drums_four, true, bass_walk, 0, 0, 1, nullptr, 0, counter_chord_tones, false, 36, 0, 54, 2, 118},
    // frames: the hook; its second pass an octave up with a counter line
    {h_hook_a, drums_four, false, bass_pulse, 0, 0, 2, &motif_hook, 0, counter_none, false, 34, 44, 56, 0, 118},
    {h_hook_b, drums_drive, true, bass_walk, 0, 0, 0, &motif_hook, 12, counter_melody_third, false, 34, 38, 58, 3, 124},
    // wheels: a breakdown first (no kick, no bass), then the dark groove
    {h_dark_a, drums_drive, false, bass_sync, 0, 32, 0, &motif_dark, 0, counter_none, false, 38, 44, 54, 0, 122},
    {h_dark_b, drums_drive, true, bass_octaves, 0, 0, 2, &motif_dark, 0, counter_chord_tones, false, 34, 44, 58, 4,
     126},
    // chaos: half time, wide, the glass lead answers
    {h_slow_a, drums_half, false, bass_long, 0, 0, 3, &motif_slow, 0, counter_none, true, 38, 44, 56, 0, 112},
    {h_slow_b, drums_half, true, bass_walk, 0, 0, 3, &motif_slow, 12, counter_melody_third, true, 38, 38, 58, 5, 118},
    // greetings: the major side, written in C and played in A major (A, E/G#,
    // F#m, D), the one excursion from A minor; E at the end of order 11 is
    // the dominant of both keys and leads back. A breakdown in the second pass.
    {h_bright_a, drums_break, false, bass_octaves, 0, 0, 2, &motif_bright, 0, counter_none, false, 34, 44, 56, 0, 118,
     -3},
    {h_bright_b, drums_break, true, bass_walk, 32, 48, 1, &motif_bright, 0, counter_chord_tones, false, 36, 44, 56, 6,
     122, -3},
    // rows: driving sixteenths, the loudest scene
    {h_riff_a, drums_drive, false, bass_sixteenths, 0, 0, 0, &motif_riff, 0, counter_none, false, 34, 46, 62, 0, 128},
    {h_riff_b, drums_drive, true, bass_sync, 0, 0, 1, &motif_riff, 0, counter_melody_third, false, 34, 46, 62, 7, 128},
    // globe: a breakdown that opens into the widest groove
    {h_globe_a, drums_four, false, bass_walk, 0, 32, 3, &motif_tunnel, 0, counter_chord_tones, true, 40, 42, 56, 0,
     122},
    {h_globe_b, drums_four, true, bass_pulse, 0, 0, 3, &motif_tunnel, 0, counter_melody_third, true, 38, 44, 60, 8,
     128},
    // tunnel: the hook returns
    {h_return, drums_drive, true, bass_sync, 0, 0, 1, &motif_return, 0, counter_chord_tones, false, 36, 46, 62, 0, 128},
    // finale
    {h_finale, drums_four, false, bass_walk, 0, 0, 2, &motif_hook, 12, counter_melody_third, true, 36, 42, 58, 0, 124},
};

void put(it_pattern& p, int row, int ch, int note, int instrument, int volume)
{
    if (row < 0 || row >= p.rows) return;
    cell_at(p, row, ch) = it_cell{note, instrument, volume, 0, 0};
}

// Puts a note only where the cell is still empty.
void put_free(it_pattern& p, int row, int ch, int note, int instrument, int volume)
{
    if (row < 0 || row >= p.rows || cell_at(p, row, ch).note >= 0) return;
    put(p, row, ch, note, instrument, volume);
}

// Releases the note of a channel at a row that nothing else uses.
void release(it_pattern& p, int row, int ch)
{
    if (row < 0 || row >= p.rows) return;
    it_cell& c = cell_at(p, row, ch);
    if (c.note < 0) c.note = it_note_off;
}

void clear_rows(it_pattern& p, int ch, int from, int until)
{
    for (int row = std::max(0, from); row < std::min(p.rows, until); ++row) cell_at(p, row, ch) = it_cell{};
}

const chord& chord_at(const harmony& h, int row)
{
    const char* name = h.front().chord;
    for (const change& c : h)
        if (c.row <= row) name = c.chord;
    return find_chord(name);
}

int scaled(int volume, int percent) { return std::min(64, std::max(1, volume * percent / 100)); }

void write_drums(it_pattern& p, const order_plan& o)
{
    const int v = o.drum_volume;
    for (int row = 0; row < 64; ++row) {
        const int r = row % 16;
        bool kick = false, snare = false, ghost = false;
        int hat = -1, open = -1;
        switch (o.drums) {
        case drums_none: break;
        case drums_four:
            kick = r % 4 == 0;
            snare = r == 4 || r == 12;
            if (r % 2 == 0) hat = r % 4 == 2 ? 80 : 60;
            if (o.busy) {
                hat = r % 4 == 2 ? 80 : r % 2 == 0 ? 60 : 40;
                ghost = r == 7 || r == 15;
                kick = kick || r == 14;
            }
            break;
        case drums_drive:
            kick = r % 4 == 0;
            snare = r == 4 || r == 12;
            hat = r % 2 == 0 ? 80 : 50;
            if (r % 4 == 2) {
                open = 90;
                hat = -1;
            }
            if (o.busy) ghost = r == 10 || r == 15;
            break;
        case drums_half:
            kick = r == 0 || r == 10 || (o.busy && r == 6);
            snare = r == 8;
            hat = r % 2 == 0 ? 90 : 45;
            if (o.busy && r == 14) open = 90;
            break;
        case drums_break:
            kick = r == 0 || r == 7 || r == 10;
            snare = r == 4 || r == 12;
            hat = r % 4 == 2 ? 80 : 55;
            if (r == 14) {
                open = 90;
                hat = -1;
            }
            if (o.busy) ghost = r == 3 || r == 9;
            break;
        }
        const bool rest = row >= o.rest_from && row < o.rest_until;
        // in a breakdown only a soft hat keeps the time
        if (rest) {
            if (hat >= 0 && r % 4 == 2) put(p, row, ch_hat, 60, ins_hat, scaled(v, hat / 3));
            continue;
        }
        if (kick) put(p, row, ch_kick, 60, ins_kick, scaled(v, 38));
        if (snare) put(p, row, ch_snare, 60, ins_snare, scaled(v, 90));
        if (ghost) put(p, row, ch_snare, 60, ins_snare, scaled(v, 30));
        if (hat >= 0) put(p, row, ch_hat, 60, ins_hat, scaled(v, hat));
        if (open >= 0) put(p, row, ch_open_hat, 60, ins_open_hat, scaled(v, open / 2));
    }
}

// The bass of one bar: root, its octave and fifth, and a step that leads to
// the next bar's bass note.
void write_bass(it_pattern& p, const order_plan& o, int bar)
{
    const int base = bar * 16;
    const chord& c = chord_at(o.chords, base);
    const chord& mid = chord_at(o.chords, base + 8);
    const int next = bar < 3 ? chord_at(o.chords, base + 16).bass : chord_at(o.chords, 0).bass;
    const int root = c.bass, root2 = mid.bass;
    const int approach = next + (next > root2 ? -1 : 2);  // a step below, or a tone above
    const int v = 62;
    auto note = [&](int r, int n, int vol, int length) {
        put(p, base + r, ch_bass, n, ins_bass, vol);
        release(p, base + r + length, ch_bass);
    };
    switch (o.bass) {
    case bass_none: break;
    case bass_long:
        note(0, root, v - 8, 10);
        note(12, root2 + 7, v - 14, 3);
        break;
    case bass_pulse:
        for (int r = 2; r < 16; r += 4) note(r, r < 8 ? root : root2, v, 2);
        note(0, root, v - 8, 1);
        break;
    case bass_walk:
        note(0, root, v, 3);
        note(4, root + 12, v - 12, 2);
        note(6, root, v - 6, 2);
        note(8, root2, v, 3);
        note(11, root2 + 7, v - 10, 2);
        note(14, approach, v - 6, 2);
        break;
    case bass_sync: {
        const int rows[] = {0, 3, 6, 10, 12, 14};
        const int add[] = {0, 0, 12, 0, 12, 0};
        for (int i = 0; i < 6; ++i) note(rows[i], (rows[i] < 8 ? root : root2) + add[i], v - (add[i] ? 8 : 0), 2);
        break;
    }
    case bass_sixteenths:
        for (int r = 0; r < 16; ++r) {
            const int n = r == 15 ? approach : (r < 8 ? root : root2) + (r % 8 == 6 ? 12 : 0);
            note(r, n, r % 4 == 0 ? v : v - 14, 1);
        }
        break;
    case bass_octaves:
        for (int r = 0; r < 16; r += 2) note(r, (r < 8 ? root : root2) + (r % 4 == 2 ? 12 : 0), v - (r % 4 ? 6 : 0), 1);
        break;
    }
}

// The pads change with the harmony; the three voices cross-fade.
void write_pads(it_pattern& p, const harmony& h, int volume, int until, int instrument = ins_pad)
{
    for (const change& c : h) {
        if (c.row >= until) break;
        const chord& ch = find_chord(c.chord);
        for (int v = 0; v < 3; ++v) put(p, c.row, ch_pad1 + v, ch.pad[v], instrument, volume);
    }
}

// The lead, released at the end of each note, and its echoes: three repeats
// 3, 6 and 9 rows later, left, right and left, each softer and darker.
void write_melody(it_pattern& p, const melody& m, int transpose, int volume, int until)
{
    for (const melody_note& n : m) {
        const int row = n.bar * 16 + n.row;
        if (row >= until) break;
        const int note = n.note + transpose;
        put(p, row, ch_lead, note, ins_lead, volume);
        release(p, std::min(row + n.length, until), ch_lead);
        const int delay[3] = {3, 6, 9};
        const int percent[3] = {55, 35, 20};
        const int echo_channel[3] = {ch_echo_left, ch_echo_right, ch_echo_left};
        for (int e = 0; e < 3; ++e) {
            if (row + delay[e] >= until) continue;
            put_free(p, row + delay[e], echo_channel[e], note, ins_echo, scaled(volume, percent[e]));
            release(p, std::min(row + delay[e] + n.length, until), echo_channel[e]);
        }
    }
}

// The counter line on the glass lead: the pads' top voice an octave up in
// half notes, or the lead's melody a third (two scale steps) below.
void write_counter(it_pattern& p, const order_plan& o, int until)
{
    if (o.counter == counter_chord_tones) {
        for (int row = 0; row < until; row += 8) {
            const chord& c = chord_at(o.chords, row);
            const int tone = (row / 8) % 2 == 0 ? c.pad[2] + 12 : c.pad[1] + 12;
            put(p, row, ch_counter, tone, ins_glass, 36);
            release(p, row + 7, ch_counter);
        }
    } else if (o.counter == counter_melody_third && o.lead) {
        // a third below in A minor: the scale degree two steps down
        const int scale[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
        for (const melody_note& n : *o.lead) {
            const int row = n.bar * 16 + n.row;
            if (row >= until || n.length < 4) continue;
            const int pitch = n.note + o.lead_transpose;
            int degree = 0;
            for (int d = 0; d < 7; ++d)
                if (scale[d] == pitch % 12) degree = d;
            const int below = scale[(degree + 5) % 7];
            int third = pitch - ((pitch % 12 - below + 12) % 12);
            if (third == pitch) third -= 12;
            put(p, row, ch_counter, third - 12, ins_glass, 34);
            release(p, std::min(row + n.length, until), ch_counter);
        }
    }
}

void write_arp(it_pattern& p, const order_plan& o, int until)
{
    if (o.arp_step <= 0) return;
    for (int row = 0; row < until; row += o.arp_step) {
        const chord& c = chord_at(o.chords, row);
        const int tones[4] = {c.pad[0] + 12, c.pad[1] + 12, c.pad[2] + 12, c.pad[1] + 24};
        put(p, row, ch_pluck, tones[(row / o.arp_step) % 4], ins_pluck, row % 4 == 0 ? 24 : 18);
    }
}

void write_bells(it_pattern& p, const harmony& h, int until, int volume)
{
    for (int row = 0; row < until; row += 8) {
        const chord& c = chord_at(h, row);
        put(p, row, ch_bell, c.pad[(row / 8) % 3] + 24, ins_bell, volume);
    }
}

// O: start a sample this many 256-frame steps in, so a riser fits a shorter build.
constexpr int effect_offset = 15;
constexpr int effect_special = 19;  // S
constexpr int special_past_note_cut = 0x70;
constexpr int effect_global_volume = 22;  // V

// The riser, from `row` to the downbeat: its sample lasts 22 rows, so a later
// start skips the beginning of it.
void put_riser(it_pattern& p, int row, int volume)
{
    put(p, row, ch_fx, 60, ins_riser, volume);
    const int skip_frames = (row - 42) * synth_effect_rate * 12 / 100;  // 120 ms rows
    if (skip_frames > 0) {
        cell_at(p, row, ch_fx).effect = effect_offset;
        cell_at(p, row, ch_fx).param = std::min(255, skip_frames / 256);
    }
}

// The reverse crash lasts 2 s (16.7 rows): from row 47 it peaks on the downbeat.
void put_reverse(it_pattern& p, int volume) { put(p, 47, ch_fx, 60, ins_reverse, volume); }

void snare_roll(it_pattern& p, int from, int until, int step, int low, int high, int note_from, int note_step)
{
    for (int row = from; row < until; row += step) {
        const int volume = low + (high - low) * (row - from) / std::max(1, until - from);
        put(p, row, ch_snare, note_from + note_step * ((row - from) / step), ins_snare, volume);
    }
}

// Toms: the snare's body tuned down, falling a step every two sixteenths.
void tom_fill(it_pattern& p, int from)
{
    const int notes[8] = {55, 55, 52, 52, 48, 48, 45, 45};
    for (int i = 0; i < 8 && from + i < 64; ++i) put(p, from + i, ch_snare, notes[i], ins_snare, 24 + 2 * i);
}

void kick_run(it_pattern& p, int from, int until, int step, int volume)
{
    for (int row = from; row < until; row += step) put(p, row, ch_kick, 60, ins_kick, volume);
}

// The eight builds into the cuts, each its own.
void write_build(it_pattern& p, int build)
{
    if (build == 0) return;
    clear_rows(p, ch_snare, 48, 64);
    switch (build) {
    case 1:  // out of the title: a reverse crash and a heartbeat kick
        put_reverse(p, 44);
        kick_run(p, 48, 64, 4, 34);
        for (int row = 56; row < 64; row += 2) put(p, row, ch_hat, 60, ins_hat, 20 + row - 56);
        break;
    case 2:  // the classic: riser, snare in eighths then sixteenths
        put_riser(p, 42, 46);
        snare_roll(p, 48, 56, 2, 24, 40, 60, 0);
        snare_roll(p, 56, 64, 1, 40, 60, 60, 0);
        clear_rows(p, ch_kick, 56, 64);
        break;
    case 3:  // a short riser over eighth kicks and falling toms
        put_riser(p, 50, 48);
        clear_rows(p, ch_kick, 48, 64);
        kick_run(p, 48, 56, 2, 50);
        tom_fill(p, 56);
        break;
    case 4:  // the floor drops away: after row 56 only the pads and the reverse crash
        put_reverse(p, 48);
        for (int ch : {ch_kick, ch_snare, ch_hat, ch_open_hat, ch_bass, ch_lead, ch_pluck}) clear_rows(p, ch, 56, 64);
        release(p, 56, ch_bass);
        release(p, 56, ch_lead);
        snare_roll(p, 48, 56, 2, 30, 44, 60, 0);
        break;
    case 5:  // half-time: snare in threes against the bar, the kick falls out
        put_riser(p, 42, 44);
        snare_roll(p, 48, 64, 3, 26, 52, 60, 0);
        clear_rows(p, ch_kick, 52, 64);
        put(p, 60, ch_open_hat, 60, ins_open_hat, 40);
        put(p, 62, ch_open_hat, 60, ins_open_hat, 44);
        break;
    case 6:  // out of the breakdown: a snare that climbs in pitch up to its own, the kick back on the beat
        put_riser(p, 48, 46);
        snare_roll(p, 48, 64, 1, 20, 58, 45, 1);
        break;
    case 7:  // the loudest: sixteenth snare, open hats, a kick roll at the end
        put_riser(p, 42, 48);
        snare_roll(p, 48, 64, 1, 24, 48, 60, 0);
        for (int row = 48; row < 64; row += 2) put(p, row, ch_open_hat, 60, ins_open_hat, 20);
        clear_rows(p, ch_kick, 48, 64);
        kick_run(p, 48, 60, 4, 36);
        kick_run(p, 60, 64, 1, 26);
        break;
    case 8:  // riser and reverse crash together, eighth kicks, toms down into the tunnel
        put_riser(p, 42, 44);
        put(p, 47, ch_crash, 60, ins_reverse, 40);
        clear_rows(p, ch_kick, 48, 64);
        kick_run(p, 48, 56, 2, 30);
        tom_fill(p, 56);
        snare_roll(p, 48, 56, 4, 28, 36, 60, 0);
        break;
    }
}

// The closing chord's volume.
constexpr int ring_volume = 64;

// V: the global volume from this row on, on the effects channel.
void set_level(it_pattern& p, int row, int level)
{
    it_cell& c = cell_at(p, row, ch_fx);
    c.effect = effect_global_volume;
    c.param = level;
}

it_pattern compose_order(int order)
{
    const order_plan& o = plan[order];
    it_pattern p = make_pattern(64, ch_count);
    write_pads(p, o.chords, o.pad_volume, 64);
    set_level(p, 0, o.level);
    if (o.rest_until > o.rest_from) {
        set_level(p, o.rest_from, o.level * 2 / 5);
        if (o.rest_until < 64) set_level(p, o.rest_until, o.level);
    }
    write_drums(p, o);
    for (int bar = 0; bar < 4; ++bar)
        if (bar * 16 >= o.rest_until || bar * 16 + 16 <= o.rest_from) write_bass(p, o, bar);
    if (o.rest_until > o.rest_from) {
        clear_rows(p, ch_bass, o.rest_from, o.rest_until);
        release(p, o.rest_from, ch_bass);
    }
    write_arp(p, o, 64);
    if (o.lead) write_melody(p, *o.lead, o.lead_transpose, o.lead_volume * 4 / 5, 64);
    write_counter(p, o, 64);
    if (o.bell) write_bells(p, o.chords, 64, order == 0 ? 20 : 24);
    if (order >= 2) put(p, 0, ch_crash, 60, ins_crash, order == 6 || order == 14 ? 26 : 36);
    write_build(p, o.build);
    for (int ch = ch_bass; ch < ch_count; ++ch)
        for (int row = 0; row < 64; ++row) {
            it_cell& c = cell_at(p, row, ch);
            if (c.note >= 0 && c.note < 120) c.note += o.key;
        }
    return p;
}

// Order 18: Fmaj7 and a suspended G over kick, snare and falling toms lead
// to the closing chord, struck at row 8 by the kick, the bass and the
// ringing chord sample, which is left to die away on its own: no
// cymbal, no slide of the global volume. The held sounds are released on the
// strike and faded out under it; the chord is gone under -60 dBFS before
// the demo ends at row 38.
it_pattern compose_ending()
{
    it_pattern p = make_pattern(64, ch_count);
    const harmony h = {{0, "Fmaj7"}, {4, "Gsus4"}, {6, "G"}};
    write_pads(p, h, 32, 8, ins_pad_end);
    set_level(p, 0, 120);
    put(p, 0, ch_bass, 41, ins_bass, 52);
    put(p, 4, ch_bass, 43, ins_bass, 52);
    put(p, 6, ch_bass, 35, ins_bass, 48);
    put(p, 0, ch_lead, 84, ins_lead, 44);
    put(p, 4, ch_lead, 83, ins_lead, 44);
    put(p, 6, ch_lead, 86, ins_lead, 40);
    for (int row = 0; row < 8; ++row) {
        if (row % 4 == 0) put(p, row, ch_kick, 60, ins_kick, 58);
        if (row % 2 == 0) put(p, row, ch_hat, 60, ins_hat, 36);
    }
    const int toms[4] = {55, 52, 48, 45};
    for (int i = 0; i < 4; ++i) put(p, 4 + i, ch_snare, toms[i], ins_snare, 40 + 4 * i);

    put(p, 8, ch_kick, 60, ins_kick, 44);
    put(p, 8, ch_bass, 33, ins_bass, 56);
    put(p, 8, ch_pluck, 60, ins_ring, ring_volume);
    release(p, 12, ch_bass);
    // the sounds held into the strike are released on it and die away fast
    // under the chord, a third of their level less at every row; the notes
    // still ringing behind them (new-note actions) stop under the strike
    for (int ch : {ch_pad1, ch_pad2, ch_pad3, ch_lead, ch_echo_left, ch_echo_right, ch_counter, ch_bell}) {
        release(p, 8, ch);
        cell_at(p, 8, ch).effect = effect_special;
        cell_at(p, 8, ch).param = special_past_note_cut;
        for (int row = 9, volume = 24; volume > 0; ++row, volume = volume * 2 / 3) {
            it_cell& c = cell_at(p, row, ch);
            c.volume = volume;
        }
    }
    return p;
}

}  // namespace

it_module compose_music() { return compose_music(synth_all_samples()); }

it_module compose_music(const synth_set& sounds)
{
    it_module m;
    m.name = "prisms and clouds";
    m.speed = 6;
    m.tempo = 125;
    m.global_volume = 128;
    m.mix_volume = 48;
    m.compress_samples = true;
    for (int ch = 0; ch < ch_count; ++ch) m.channel_pan.push_back(channel_pan[ch]);
    m.samples = sounds.samples;
    m.instruments = music_instruments();
    for (int order = 0; order < 18; ++order) m.patterns.push_back(compose_order(order));
    m.patterns.push_back(compose_ending());
    for (int order = 0; order < 19; ++order) m.orders.push_back(order);
    return m;
}

// The mix volume scales the whole rendering linearly: set it from one
// measure so that the true peak lands just under -1.2 dBTP, then step it
// down while the rendering still peaks above that.
std::vector<uint8_t> music_bytes()
{
    it_module m = compose_music();
    std::vector<uint8_t> bytes = write_it(m);
    const double target_db = -1.2;
    music_report report = measure_music(bytes, false);
    if (!report.loaded) return bytes;
    m.mix_volume = int(std::floor(m.mix_volume * std::pow(10.0, (target_db - report.true_peak_db) / 20.0)));
    m.mix_volume = m.mix_volume < 1 ? 1 : m.mix_volume > 128 ? 128 : m.mix_volume;
    bytes = write_it(m);
    for (report = measure_music(bytes, false); report.true_peak_db > target_db && m.mix_volume > 1;
         report = measure_music(bytes, false)) {
        --m.mix_volume;
        bytes = write_it(m);
    }
    return bytes;
}
