// verbose.cpp: DEMO_VERBOSE read once, at the first question (see verbose.h).
#include "platform/process/verbose.h"

#include <cstdlib>
#include <cstring>

namespace {

bool asked_in_environment()
{
    const char* asked = std::getenv("DEMO_VERBOSE");
    return asked && std::strcmp(asked, "1") == 0;
}

}  // namespace

bool verbose_errors()
{
    // Initialised once, by the first caller, whatever the thread.
    static const bool asked = asked_in_environment();
    return asked;
}
