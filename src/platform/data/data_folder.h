// The data room (platform/data/): where music.it and imgz/ are read from
// (data_folder.h, this header) and, with DEMO_VERBOSE=1, what they failed to
// give (data_report.h). file_system.h holds the file system's answers the
// choice needs, one file per system (posix/, win32/).
//
// data_folder.h: where the demo's data (music.it and imgz/) is read from.
//
// The folder is chosen once at start-up, on the main thread, before anything
// is loaded, and never changes. In this order:
// 1. DEMO_DATA in the environment, when set and not empty: that folder and
//    nothing else, whether or not it holds anything;
// 2. the working directory, when it holds music.it or imgz/ (what it lacks
//    stays missing: nothing is taken from another folder);
// 3. the program's own data folder, from the program's path
//    (/proc/self/exe on Linux, the module's file name on Windows): a program run from the build directory reads the
//    repository's data/, whose path the build recorded; any other copy is an
//    installed one and reads <prefix>/share/prism-weather, the prefix being
//    the folder above the one the program lies in (on Windows, the folder
//    the program lies in: the build sets DEMO_INSTALLED_DATA to ".").
// Nothing is looked for on PATH and nothing is printed. When even the
// program's path cannot be read, the working directory is kept.
#pragma once

#include <string>

// What the choice depends on, gathered by find_data_folder from the process
// and the build; given by hand in tests.
struct DataPlaces {
    const char* named;           // DEMO_DATA, or null when unset
    std::string working;         // the working directory
    std::string program;         // the running program's path, "" when unknown
    std::string build_programs;  // the build directory the programs are made in
    std::string build_data;      // the repository's data/
    std::string installed_data;  // the data folder relative to an installed program's folder
};

std::string choose_data_folder(const DataPlaces& places);

// The places of this process and this build.
DataPlaces current_data_places();

// choose_data_folder(current_data_places()).
std::string find_data_folder();

// Set once at start-up (main thread) before anything is loaded; "" reads
// from the working directory. Read on the main thread only.
extern std::string data_folder;

// name inside data_folder ("imgz/title.png" -> "<data_folder>/imgz/title.png").
std::string data_file(const char* name);
