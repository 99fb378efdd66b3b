// posix/gl_entry_points.cpp: libGL exports the calls (see gl_entry_points.h).
#include "platform/gl/gl_entry_points.h"

bool load_gl_entry_points() { return true; }
