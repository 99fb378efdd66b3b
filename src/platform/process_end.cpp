#include "platform/process_end.h"

#include "platform/leak_check.h"

#include <cstdio>
#include <unistd.h>

void end_process(int status)
{
    std::fflush(nullptr);
    check_leaks_before_exit();
    _exit(status);
}
