// web_platform.h: the page's stand-ins for the desktop's audio position and
// process end (see web_platform.cpp). Main thread only.
#pragma once

#include <cstdint>

extern uint32_t web_position;  // what audio_position reports: order low, row high
extern bool web_end_reached;   // the timeline reached its end (or end_process ran)
