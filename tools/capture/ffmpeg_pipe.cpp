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

#include "staged_output.h"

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

namespace {

// Starts ffmpeg with `arguments` (argv[0] included), `input` as its standard
// input and `messages` as its standard error when they are not -1.
bool spawn_ffmpeg(const std::vector<std::string>& arguments, int input, int messages, pid_t& pid, std::string& error)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, 0);  // dup2 clears close-on-exec
    if (messages >= 0) posix_spawn_file_actions_adddup2(&actions, messages, 2);
    const int status = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (status == 0) return true;
    pid = -1;
    error = std::string("cannot start ffmpeg: ") + std::strerror(status) + "; " + ffmpeg_install_hint;
    return false;
}

// Waits for ffmpeg to end; true when it succeeded.
bool reap_ffmpeg(pid_t pid, std::string& error)
{
    int status = 0;
    pid_t got;
    do got = waitpid(pid, &status, 0);
    while (got < 0 && errno == EINTR);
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

}  // namespace

bool ffmpeg_start(int width, int height, const Preset& preset, const std::string& wav_path,
                  const std::string& output_path, std::string& error)
{
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::vector<std::string> arguments = {"ffmpeg",     "-hide_banner", "-loglevel", "error", "-nostdin",    "-y",
                                          "-f",         "rawvideo",     "-pix_fmt",  "rgba",  "-video_size", size,
                                          "-framerate", "60",           "-i",        "pipe:0"};
    if (!wav_path.empty()) {
        for (const char* a : {"-i", wav_path.c_str(), "-map", "0:v:0", "-map", "1:a:0"}) arguments.emplace_back(a);
    } else {
        for (const char* a : {"-map", "0:v:0"}) arguments.emplace_back(a);
    }
    arguments.insert(arguments.end(), preset.video_arguments.begin(), preset.video_arguments.end());
    if (!wav_path.empty())
        arguments.insert(arguments.end(), preset.audio_arguments.begin(), preset.audio_arguments.end());
    arguments.insert(arguments.end(), preset.container_arguments.begin(), preset.container_arguments.end());
    arguments.push_back(output_path);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    const bool started = spawn_ffmpeg(arguments, ends[0], -1, ffmpeg_pid, error);
    close(ends[0]);
    if (!started) {
        close(ends[1]);
        return false;
    }
    pipe_in = ends[1];
    return true;
}

bool ffmpeg_run(const std::vector<std::string>& arguments, std::string& messages, std::string& error)
{
    std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-nostdin", "-y"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    pid_t pid = -1;
    const bool started = spawn_ffmpeg(all, -1, ends[1], pid, error);
    close(ends[1]);
    if (!started) {
        close(ends[0]);
        return false;
    }
    messages.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(ends[0], buffer, sizeof buffer);
        if (n > 0) {
            messages.append(buffer, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR && !interrupted) continue;
        break;
    }
    close(ends[0]);
    if (interrupted) kill(pid, SIGTERM);
    const bool ok = reap_ffmpeg(pid, error);
    if (interrupted) {
        error = "interrupted";
        return false;
    }
    if (!ok) {
        // Its last line says why.
        std::string last = messages;
        while (!last.empty() && last.back() == '\n') last.pop_back();
        const size_t from = last.find_last_of('\n');
        error += ": " + (from == std::string::npos ? last : last.substr(from + 1));
    }
    return ok;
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
    const pid_t pid = ffmpeg_pid;
    ffmpeg_pid = -1;
    return reap_ffmpeg(pid, error);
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
