// staged_output.h: outputs written under a temporary name and renamed when
// whole, so that nothing half-written is ever left as if it were whole.
//
// staged_name gives ".<name>.partial-<pid>" in the same directory as the
// final path (so the rename stays within one file system); staged_track
// notes a temporary file or directory; staged_commit renames it to its final
// name; staged_discard_all removes whatever is still temporary (on failure or
// interruption). watch_interrupts turns SIGINT, SIGTERM and SIGHUP into the
// flag `interrupted` (system calls they cut short fail with EINTR) and
// ignores SIGPIPE, so a dead ffmpeg shows as a failed write.
// Capture main thread; the signal handler only sets the flag.
#pragma once

#include <csignal>
#include <string>

extern volatile sig_atomic_t interrupted;  // written by the signal handler only

void watch_interrupts();

std::string staged_name(const std::string& final_path, const char* tag);
void staged_track(const std::string& temp_path, bool is_directory);
bool staged_commit(const std::string& temp_path, const std::string& final_path, std::string& error);
void staged_discard(const std::string& temp_path);  // remove one now (e.g. a temporary WAV)
void staged_discard_all();

// An absolute form of path (relative paths taken from the current directory).
std::string absolute_path(const std::string& path);
std::string parent_directory(const std::string& path);
