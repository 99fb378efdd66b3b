// data_folder.cpp: the choice of the data folder (see data_folder.h).
//
// Runs on the main thread at start-up; only looks at the file system and the
// environment (through file_system.h), changes nothing and prints
// nothing.
#include "platform/data/data_folder.h"

#include <cstdlib>

#include "platform/data/file_system.h"

// Recorded by the build (CMakeLists.txt); empty when compiled without them.
#ifndef DEMO_BUILD_PROGRAMS
#define DEMO_BUILD_PROGRAMS ""
#endif
#ifndef DEMO_BUILD_DATA
#define DEMO_BUILD_DATA ""
#endif
#ifndef DEMO_INSTALLED_DATA
#define DEMO_INSTALLED_DATA "../share/prism-weather"
#endif

std::string data_folder;

namespace {

std::string parent_of(const std::string& path)
{
    const std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string choose_data_folder(const DataPlaces& places)
{
    if (places.named && places.named[0]) return places.named;
    if (path_exists(places.working + "/music.it") || path_is_directory(places.working + "/imgz")) return places.working;
    if (places.program.empty()) return places.working;
    const std::string program_folder = parent_of(places.program);
    const std::string build_programs = path_resolved(places.build_programs);
    if (!build_programs.empty() && path_resolved(program_folder) == build_programs) return places.build_data;
    return program_folder + "/" + places.installed_data;
}

DataPlaces current_data_places()
{
    DataPlaces places;
    places.named = std::getenv("DEMO_DATA");
    places.working = working_directory();
    places.program = program_path();
    places.build_programs = DEMO_BUILD_PROGRAMS;
    places.build_data = DEMO_BUILD_DATA;
    places.installed_data = DEMO_INSTALLED_DATA;
    return places;
}

std::string find_data_folder() { return choose_data_folder(current_data_places()); }

std::string data_file(const char* name) { return data_folder.empty() ? name : data_folder + "/" + name; }
