// win32/window_errors.cpp: window_errors.h's interface on Windows, where there is no X
// connection whose errors could reach the terminal: quiet_window_errors only reads
// DEMO_VERBOSE=1, which then lets GLUT's reports through to stderr.
#include <cstdlib>
#include <cstring>

#include "platform/process/verbose.h"
#include "platform/window/window_errors.h"

namespace {

bool verbose;  // written by quiet_window_errors (main thread, start-up)

}  // namespace

void quiet_window_errors()
{
    const char* asked = std::getenv("DEMO_VERBOSE");
    verbose = asked && std::strcmp(asked, "1") == 0;
}

bool verbose_errors() { return verbose; }
