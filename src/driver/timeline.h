// timeline.h: the music-driven clock of the demo.
//
// tick() reads the rows the music entered since the previous tick, in the
// order it played them (a jump, a break or a loop included): the events of
// every row played and left again before this tick are applied once, in that
// order (the catch-up: a busy machine can hold the timer thread, or several
// rows pass within one tick), and the event of the row heard now is applied
// at every tick while the music stays on it (the exact-row match). A row the
// music never played fires nothing; a row it plays twice fires twice. Then it
// advances the four clocks. It runs every 20 ms on the timer thread and is
// the only writer of DemoState. When the music plays order 18, row 38 it ends
// the process instead.
//
// Threads: tick on the timer thread (or a test/tool thread standing in for it,
// never two at once). The two hooks are set before the timer starts and only
// read afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

// A position of the music as the audio layer packs it: the order in the low
// 16 bits, the row in the high 16 bits. The only packing of positions here.
constexpr uint32_t music_position(uint32_t order, uint32_t row) { return (row << 16) | (order & 0xFFFFu); }
constexpr uint32_t position_order(uint32_t position) { return position & 0xFFFFu; }
constexpr uint32_t position_row(uint32_t position) { return position >> 16; }

// Where tick reads the music: writes the positions the music entered since
// the previous call, in play order, the last being the row heard now, and
// returns how many (at most `capacity`; 0 while it stays on the same row).
// Start-up leaves it on the audio layer's marks (audio_rows_heard); tests and
// tools point it at a source of their own.
extern size_t (*rows_played_source)(uint32_t handle, uint32_t* positions, size_t capacity);

// The most rows one tick reads: as many as the audio layer keeps.
constexpr size_t rows_per_tick = 256;

// What tick calls at the end of the timeline: end_process by default; a tool
// that drives tick itself may catch the end instead.
extern void (*timeline_end)(int status);

// One 20 ms step of the timeline.
void tick();

// Puts every field of DemoState back to its value at start (scene 1, clocks
// 0, no veil) and forgets the row of the previous tick; the reader of the
// audio layer's marks keeps its place. Before the timer starts, or on the
// thread standing in for it.
void reset_timeline();

// The end of the timeline.
constexpr uint32_t timeline_end_order = 18;
constexpr uint32_t timeline_end_row = 38;
