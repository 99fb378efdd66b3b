// web_platform.h: the page's stand-ins for the desktop's audio marks and
// process end (see web_platform.cpp). Main thread only.
#pragma once

#include <cstdint>

// A position the music entered during a 20 ms step (music_position's
// packing), handed over before that step's tick: kept as a row entered when
// it differs from the last one handed over.
void web_reach_position(uint32_t position);

// Forgets the rows entered and the last position (before a new play).
void web_forget_positions();

extern bool web_end_reached;  // the timeline reached its end (or end_process ran)
