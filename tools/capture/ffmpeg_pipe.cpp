// ffmpeg_pipe.cpp: ffmpeg started with an argument list and fed by a pipe.
// See ffmpeg_pipe.h. Capture main thread.
#include "ffmpeg_pipe.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

extern char** environ;

namespace {

// Written by ffmpeg_start / finish / abort only.
pid_t ffmpeg_pid = -1;
int pipe_in = -1;  // our end: ffmpeg's standard input

}  // namespace

bool ffmpeg_found()
{
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string list = path;
    size_t from = 0;
    while (from <= list.size()) {
        size_t colon = list.find(':', from);
        if (colon == std::string::npos) colon = list.size();
        std::string dir = list.substr(from, colon - from);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/ffmpeg";
        struct stat info {};
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return true;
        from = colon + 1;
    }
    return false;
}

bool ffmpeg_start(int width, int height, const std::string& wav_path, const std::string& mp4_path, std::string& error)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::vector<std::string> arguments = {
        "ffmpeg",   "-hide_banner", "-loglevel",   "error",      "-nostdin",   "-y",      "-f",    "rawvideo",
        "-pix_fmt", "rgba",         "-video_size", size,         "-framerate", "60",      "-i",    "pipe:0",
        "-i",       wav_path,       "-map",        "0:v:0",      "-map",       "1:a:0",   "-c:v",  "libx264",
        "-preset",  "medium",       "-crf",        "18",         "-pix_fmt",   "yuv420p", "-c:a",  "aac",
        "-b:a",     "192k",         "-movflags",   "+faststart", "-f",         "mp4",     mp4_path};
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);  // dup2 clears close-on-exec
    const int status = posix_spawnp(&ffmpeg_pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (status != 0) {
        close(ends[1]);
        ffmpeg_pid = -1;
        error = std::string("cannot start ffmpeg: ") + std::strerror(status) + "; " + ffmpeg_install_hint;
        return false;
    }
    pipe_in = ends[1];
    return true;
}

bool ffmpeg_write_frame(const std::vector<uint8_t>& rgba, std::string& error)
{
    size_t at = 0;
    while (at < rgba.size()) {
        const ssize_t n = write(pipe_in, rgba.data() + at, rgba.size() - at);
        if (n < 0) {
            if (errno == EINTR) {
                error = "interrupted";
                return false;
            }
            error = errno == EPIPE ? std::string("ffmpeg stopped reading (see its message above)")
                                   : std::string("cannot write to ffmpeg: ") + std::strerror(errno);
            return false;
        }
        at += size_t(n);
    }
    return true;
}

bool ffmpeg_finish(std::string& error)
{
    if (pipe_in >= 0) close(pipe_in);
    pipe_in = -1;
    if (ffmpeg_pid < 0) return false;
    int status = 0;
    pid_t got;
    do got = waitpid(ffmpeg_pid, &status, 0);
    while (got < 0 && errno == EINTR);
    ffmpeg_pid = -1;
    if (got < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "ffmpeg failed (" +
            (got >= 0 && WIFEXITED(status)         ? "exit status " + std::to_string(WEXITSTATUS(status))
                 : got >= 0 && WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                                   : std::string("lost")) +
            ")";
        return false;
    }
    return true;
}

void ffmpeg_abort()
{
    if (pipe_in >= 0) close(pipe_in);
    pipe_in = -1;
    if (ffmpeg_pid < 0) return;
    kill(ffmpeg_pid, SIGTERM);
    int status = 0;
    while (waitpid(ffmpeg_pid, &status, 0) < 0 && errno == EINTR) {}
    ffmpeg_pid = -1;
}
