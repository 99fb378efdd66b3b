// win32/file_system.cpp: the file system's answers for the data folder's
// choice on Windows (see file_system.h): GetFileAttributesA,
// GetFullPathNameA, GetCurrentDirectoryA and the program module's file name,
// each turned to '/' between folders. Limits: the ANSI code page's paths of
// up to MAX_PATH characters; a longer one or a name outside that code page
// counts as unknown. Links are not followed (Windows programs lie where their
// file is).
#include <windows.h>

#include "platform/data/file_system.h"

namespace {

std::string forward_slashes(std::string path)
{
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace

bool path_exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool path_is_directory(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string path_resolved(const std::string& path)
{
    if (path.empty() || !path_exists(path)) return "";
    char buffer[MAX_PATH];
    const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
    return n > 0 && n < sizeof buffer ? forward_slashes(std::string(buffer, n)) : std::string();
}

std::string working_directory()
{
    char buffer[MAX_PATH];
    const DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    return n > 0 && n < sizeof buffer ? forward_slashes(std::string(buffer, n)) : std::string(".");
}

std::string program_path()
{
    char buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return n > 0 && n < sizeof buffer ? forward_slashes(std::string(buffer, n)) : std::string();
}
