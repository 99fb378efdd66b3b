// demo_state.cpp: the one DemoState of the process. Written by tick only
// (timer thread), read by the frame and the scenes (main thread); see
// demo_state.h.
#include "state/demo_state.h"

DemoState demo_state;
