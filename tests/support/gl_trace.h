// gl_trace.h: a record of the OpenGL calls the demo's code makes, for tests.
//
// Every test executable is linked with the calls below wrapped (the linker's
// --wrap), so each call from the demo's code goes through a recorder that logs
// it while gl_trace_on is true and then forwards it to OpenGL. Only the
// recorded names are wrapped. Single thread (the one that owns the context).
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

struct GlCall {
    std::string name;  // "glBegin", "glBindTexture", "glColor4f", ...
    double args[4];    // the numeric arguments, in order (unused ones 0)
};

extern bool gl_trace_on;              // set by tests
extern std::vector<GlCall> gl_calls;  // appended by the recorders while gl_trace_on

void gl_trace_start();  // clears the record and starts recording
void gl_trace_stop();

// How many recorded calls have this name (and, when given, this first argument).
int gl_count(const std::string& name);
int gl_count(const std::string& name, double first_arg);
