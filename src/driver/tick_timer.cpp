// tick_timer.cpp: start_timer. See tick_timer.h.
#include "driver/tick_timer.h"

#include "driver/timeline.h"
#include "platform/process/timer.h"

void start_timer() { start_periodic(tick, 20); }
