// timeline.h: the music-driven clock of the demo.
//
// tick() reads the music's position (order in the low 16 bits, row in the high
// 16 bits), applies the timeline event of that exact position, if any, and any
// event that the music passed since the previous tick without a tick on its
// row (in play order), and then advances the four clocks. It runs every 20 ms on the timer thread and is the
// only writer of DemoState. At order 18, row 38 (or once past it) it ends the process.
//
// Threads: tick on the timer thread (or a test/tool thread standing in for it,
// never two at once). The two hooks are set before the timer starts and only
// read afterwards.
#pragma once

#include <cstdint>

// Builds the 32-bit position value the way the audio layer reports it.
constexpr uint32_t music_position(uint32_t order, uint32_t row) { return (row << 16) | (order & 0xFFFFu); }

// Where tick reads the position: start-up points it at the audio layer's query
// (with music_handle); tests and tools point it at a source of their own.
extern uint32_t (*position_source)(uint32_t handle);

// What tick calls at the end of the timeline: end_process by default; a tool
// that drives tick itself may catch the end instead.
extern void (*timeline_end)(int status);

// One 20 ms step of the timeline.
void tick();

// The end of the timeline.
constexpr uint32_t timeline_end_order = 18;
constexpr uint32_t timeline_end_row = 38;
