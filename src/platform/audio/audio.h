// The audio room (platform/audio/): the music decoded by libopenmpt and heard
// through SDL2. audio.h, this header, is its interface: audio.cpp the output
// and the position heard, audio_load.cpp the modules, audio_it_check.cpp
// whether an IT file is whole. sound_quiet.h keeps the sound system's own
// messages off the terminal, one file per system (posix/, win32/).
//
// audio.h: our audio layer: modules decoded by libopenmpt, heard through SDL2.
//
// audio_open_output opens the default output device (falling back to a silent
// output that consumes the music at real-time speed when no device can be
// opened), audio_load_music loads a whole module file, audio_start starts the
// output, audio_play plays a module from an order and row, and audio_position
// reports the position of the music being heard, audio_rows_heard every
// position it went through up to there.
//
// The position follows the output: it holds while the output does not call
// and goes on from there when it calls again, so a stopped process (Ctrl-Z,
// a debugger) or a short stall of the sound server delays the music and all
// that follows it. An output silent for 2 s while the rest of the process ran
// (a quarter second once SDL reports the device stopped) is taken as lost:
// the position then keeps real time, silently, and when the output calls
// again (a stalled server that goes on: SDL2 never opens a device again once
// its server went away) its sound goes on from the position reached. The readers
// (audio_position, audio_rows_heard) do that work: someone must call one of
// them (the timer thread does every 20 ms), and a time of more than half a
// second in which neither a reader nor the output ran counts as a stop.
//
// Threads: the first four on the main thread at start-up; audio_position and
// audio_rows_heard from any thread (the timer thread). Failures are silent: a missing or broken file
// gives handle 0, and audio_position(0) gives a value that matches no event.
#pragma once

#include <cstddef>
#include <cstdint>

void audio_open_output(int rate);
uint32_t audio_load_music(const char* path);
void audio_start();
void audio_play(uint32_t handle, int order, int row);

// Order in the low 16 bits, row in the high 16 bits.
uint32_t audio_position(uint32_t handle);

// What audio_position returns for a handle that is not a loaded module.
constexpr uint32_t audio_no_position = 0xFFFFFFFFu;

// The positions the music entered, in the order it played them, from mark
// `next` on up to the frame heard now: every change of order or row that the
// output decoded (Bxx, Cxx and loops included), each once. Writes them to
// `positions` (the same packing as audio_position), moves `next` past them
// and returns how many. A reader keeps `next` between calls, starting at 0.
// The layer keeps the last 255 marks: when a reader falls further behind,
// the marks overwritten are lost and it goes on from the oldest one kept;
// when more than `capacity` are due, only the newest `capacity` are written.
// Either way the last position written is the one heard now. 0 when nothing
// new was heard, and for a handle that is not the one playing. Any thread;
// one reader per `next`; returns in a bounded time unless the output writes
// marks without pause.
size_t audio_rows_heard(uint32_t handle, uint64_t& next, uint32_t* positions, size_t capacity);

// For tests and measurements (any thread; 0 or "" before the output is open):
// the output driver SDL chose ("alsa", "pulseaudio", "dummy", "disk", ...), the
// size of the output buffer in frames, the frames handed to the output so far,
// the frame being heard now (the one audio_position reports the position of)
// and the position of the music decoded last (ahead of audio_position by what
// is still buffered).
const char* audio_driver();
int audio_buffer_frames();
uint64_t audio_rendered_frames();
uint64_t audio_heard_frame();
uint32_t audio_decoded_position(uint32_t handle);

// Inside the audio layer: the module of a handle (nullptr when the handle is
// not a loaded module). Modules are never freed. Any thread; the module itself
// may only be touched under the output's lock (see audio.cpp).
struct openmpt_module;
openmpt_module* audio_module(uint32_t handle);

// Whether an Impulse Tracker file lacks part of what its tables promise (false
// for a whole file and for files of other formats). Any thread.
bool audio_file_cut_short(const unsigned char* data, size_t size);
