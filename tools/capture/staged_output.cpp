// staged_output.cpp: temporary names, renames on success, removal on failure
// or interruption. See staged_output.h. Capture main thread.
#include "staged_output.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

volatile sig_atomic_t interrupted = 0;

namespace {

struct StagedPath {
    std::string path;
    bool is_directory;
};
std::vector<StagedPath> staged;  // written by staged_track / commit / discard only

void on_signal(int) { interrupted = 1; }

// Removes a staging directory and the files in it (all written by us).
void remove_directory(const std::string& path)
{
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            std::string file = path;
            file += '/';
            file += name;
            unlink(file.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

void forget(const std::string& path)
{
    for (size_t i = 0; i < staged.size(); ++i)
        if (staged[i].path == path) {
            staged.erase(staged.begin() + long(i));
            return;
        }
}

}  // namespace

void watch_interrupts()
{
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked write returns EINTR
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

std::string parent_directory(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string absolute_path(const std::string& path)
{
    if (!path.empty() && path[0] == '/') return path;
    std::vector<char> buffer(4096);
    if (!getcwd(buffer.data(), buffer.size())) return path;
    return std::string(buffer.data()) + "/" + path;
}

std::string staged_name(const std::string& final_path, const char* tag)
{
    std::string trimmed = final_path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.find_last_of('/');
    const std::string base = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    return parent_directory(trimmed) + "/." + base + "." + tag + "-" + std::to_string(getpid());
}

void staged_track(const std::string& temp_path, bool is_directory) { staged.push_back({temp_path, is_directory}); }

bool staged_commit(const std::string& temp_path, const std::string& final_path, std::string& error)
{
    if (std::rename(temp_path.c_str(), final_path.c_str()) != 0) {
        error = "cannot rename " + temp_path + " to " + final_path + ": " + std::strerror(errno);
        return false;
    }
    forget(temp_path);
    return true;
}

void staged_discard(const std::string& temp_path)
{
    for (const StagedPath& s : staged)
        if (s.path == temp_path) {
            if (s.is_directory)
                remove_directory(s.path);
            else
                unlink(s.path.c_str());
            break;
        }
    forget(temp_path);
}

void staged_discard_all()
{
    while (!staged.empty()) staged_discard(staged.back().path);
}
