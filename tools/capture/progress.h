// progress.h: the progress bar, one line on stderr rewritten in place:
// order, scene, a bar, frames done of all, frames per second, time left.
//
// progress_start names the task and its total; progress_update redraws at
// most five times a second (or when forced); progress_finish ends the line.
// Capture main thread. Nothing fails; with progress_quiet set nothing is
// printed.
#pragma once

#include <cstdint>

extern bool progress_quiet;  // written by the option parser only
// When set (one piece of a parallel capture), each update is written there
// as a line "DONE ORDER SCENE" for the process that shows the line; written
// by main only.
extern int progress_report_fd;

void progress_start(const char* task, int64_t total);
void progress_update(int64_t done, int order, int scene, bool force = false);
void progress_finish();
