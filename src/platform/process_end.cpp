#include "platform/process_end.h"

#include <cstdio>
#include <unistd.h>

void end_process(int status)
{
    std::fflush(nullptr);
    _exit(status);
}
