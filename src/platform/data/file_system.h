// file_system.h: what the choice of the data folder (data_folder.h)
// asks of the file system, one file per system: posix/file_system.cpp,
// win32/file_system.cpp. Main thread; nothing is changed or printed. Paths are
// the C library's narrow strings, with '/' between folders on every system
// (Windows takes '/' as well as '\').
#pragma once

#include <string>

bool path_exists(const std::string& path);
bool path_is_directory(const std::string& path);

// The absolute path with its links and dots resolved; "" when it does not
// exist (or path is "").
std::string path_resolved(const std::string& path);

// The working directory; "." when it cannot be read.
std::string working_directory();

// The running program's own file; "" when it cannot be read.
std::string program_path();
