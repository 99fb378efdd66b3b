// data_report.cpp: why the music or the images did not load (see
// data_report.h).
//
// Main thread, once at start-up and only with DEMO_VERBOSE=1; reads the file
// system, writes nothing, cannot fail (what cannot be looked at is named
// unreadable).
#include "platform/data/data_report.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// "missing" when nothing is there, else "unreadable (REASON)" for the error
// `error` (an errno value).
std::string absent_or_unreadable(int error)
{
    if (error == ENOENT || error == ENOTDIR) return "missing";
    return std::string("unreadable (") + std::strerror(error) + ")";
}

}  // namespace

std::string music_fault(const std::string& path, bool loaded)
{
    if (loaded) return "";
    const std::string name = "music.it ";
    struct stat s;
    if (stat(path.c_str(), &s) != 0) return name + absent_or_unreadable(errno);
    if (S_ISDIR(s.st_mode)) return name + absent_or_unreadable(EISDIR);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return name + absent_or_unreadable(errno);
    char byte;
    const bool read = std::fread(&byte, 1, 1, file) == 1 || !std::ferror(file);
    const int error = errno;
    std::fclose(file);
    if (!read) return name + absent_or_unreadable(error);
    return name + "not a playable module";
}

std::string images_fault(const std::string& folder, int loaded, int total)
{
    if (loaded >= total) return "";
    const std::string name = "imgz/ ";
    struct stat s;
    if (stat(folder.c_str(), &s) != 0) return name + absent_or_unreadable(errno);
    if (!S_ISDIR(s.st_mode)) return name + "unreadable (" + std::strerror(ENOTDIR) + ")";
    DIR* listing = opendir(folder.c_str());
    if (!listing) return name + absent_or_unreadable(errno);
    closedir(listing);
    return std::to_string(total - loaded) + " of " + std::to_string(total) + " images of imgz/ unreadable";
}

std::string data_report(const std::string& data_folder, const std::string& music, const std::string& images)
{
    if (music.empty() && images.empty()) return "";
    std::string line = "prism-weather: data from " + (data_folder.empty() ? std::string(".") : data_folder) + ": ";
    if (!music.empty()) line += music + ", so the title plays, silent, until a quit key";
    if (!music.empty() && !images.empty()) line += "; ";
    if (!images.empty()) line += images + ", so cards are drawn without their image";
    return line;
}
