// posix/file_system.cpp: the file system's answers for the data folder's
// choice on Linux (see file_system.h): stat, realpath, getcwd and the
// link /proc/self/exe.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/data/file_system.h"

bool path_exists(const std::string& path)
{
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

bool path_is_directory(const std::string& path)
{
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISDIR(s.st_mode);
}

std::string path_resolved(const std::string& path)
{
    if (path.empty()) return "";
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string working_directory()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? buffer : ".";
}

std::string program_path()
{
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
}
