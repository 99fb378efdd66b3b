// gl_entry_points_posix.cpp: libGL exports the calls (see gl_entry_points.h).
#include "platform/gl_entry_points.h"

bool load_gl_entry_points() { return true; }
