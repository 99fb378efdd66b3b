// jobs.cpp: pieces drawn in parallel processes and joined. See jobs.h.
// Capture main thread.
#include "jobs.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>

#include "ffmpeg_pipe.h"
#include "progress.h"
#include "staged_output.h"

extern char** environ;

namespace {

// The pipe end a piece writes its progress to, in the piece's process.
constexpr int report_fd = 3;

struct Running {
    pid_t pid = -1;
    int from = -1;  // our end of its progress pipe; -1 once it closed
    int64_t done = 0;
    int order = 0, scene = 0;
    std::string partial;  // an unfinished line
    bool ended = false, failed = false;
};

// Starts one piece: this program again, its progress on descriptor 3.
bool start_piece(const Piece& piece, const std::vector<std::string>& arguments, const std::string& threads,
                 Running& run, std::string& error)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    // dup2 onto the same number would keep close-on-exec: move it first.
    if (ends[1] == report_fd) {
        const int moved = fcntl(ends[1], F_DUPFD_CLOEXEC, report_fd + 1);
        close(ends[1]);
        ends[1] = moved;
    }
    std::vector<std::string> all = {"demo-capture"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back("--piece");
    all.push_back(std::to_string(piece.first) + ":" + std::to_string(piece.count) + ":" + std::to_string(piece.index));
    all.push_back("--piece-output");
    all.push_back(piece.output);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LP_NUM_THREADS=", 15) != 0) environment.emplace_back(*e);
    environment.push_back("LP_NUM_THREADS=" + threads);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], report_fd);
    const int status = posix_spawn(&run.pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (status != 0) {
        close(ends[0]);
        run.pid = -1;
        error = std::string("cannot start a piece of the capture: ") + std::strerror(status);
        return false;
    }
    run.from = ends[0];
    return true;
}

// Reads what a piece reported; closes our end at its end.
void read_reports(Running& run)
{
    char buffer[512];
    const ssize_t n = read(run.from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return;
    if (n <= 0) {
        close(run.from);
        run.from = -1;
        return;
    }
    run.partial.append(buffer, size_t(n));
    size_t line_end;
    while ((line_end = run.partial.find('\n')) != std::string::npos) {
        // "DONE ORDER SCENE", written by progress_update in the piece.
        char* end = nullptr;
        const long long done = std::strtoll(run.partial.c_str(), &end, 10);
        const long order = std::strtol(end, &end, 10);
        const long scene = std::strtol(end, &end, 10);
        if (end == run.partial.c_str() + line_end) {
            run.done = done;
            run.order = int(order);
            run.scene = int(scene);
        }
        run.partial.erase(0, line_end + 1);
    }
}

void stop_all(std::vector<Running>& runs)
{
    for (Running& r : runs)
        if (r.pid > 0 && !r.ended) kill(r.pid, SIGTERM);
}

}  // namespace

int core_count()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? int(online) : 1;
}

std::vector<Piece> split_range(const CapturePlan& plan, int jobs)
{
    // Cut at the order start nearest to each equal share, each cut after
    // the one before.
    std::vector<int64_t> cuts = {plan.first_frame};
    for (int j = 1; j < jobs; ++j) {
        const int64_t aim = plan.first_frame + plan.frame_count * j / jobs;
        int64_t best = -1;
        for (int64_t start : plan.order_starts)
            if (start > cuts.back() && (best < 0 || std::llabs(start - aim) < std::llabs(best - aim))) best = start;
        if (best < 0) break;
        cuts.push_back(best);
    }
    cuts.push_back(plan.first_frame + plan.frame_count);
    std::vector<Piece> pieces;
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        if (cuts[i + 1] > cuts[i]) pieces.push_back({cuts[i], cuts[i + 1] - cuts[i], cuts[i] - plan.first_frame, ""});
    return pieces;
}

bool run_pieces(const std::vector<Piece>& pieces, const std::vector<std::string>& arguments, const char* task,
                std::string& error)
{
    // llvmpipe rasterises on LP_NUM_THREADS threads of its own while the
    // drawing thread waits for them; 0 rasterises on the drawing thread.
    // Each process gets its share of the cores, so all together use them
    // all and no more.
    const int share = std::max(1, core_count() / int(pieces.size()));
    const std::string threads = share == 1 ? "0" : std::to_string(share);
    int64_t total = 0;
    for (const Piece& p : pieces) total += p.count;

    std::vector<Running> runs(pieces.size());
    bool ok = true;
    for (size_t i = 0; i < pieces.size() && ok; ++i) ok = start_piece(pieces[i], arguments, threads, runs[i], error);
    if (!ok) stop_all(runs);
    progress_start(task, total);
    bool stopping = !ok;
    for (;;) {
        std::vector<pollfd> watched;
        std::vector<size_t> whose;
        for (size_t i = 0; i < runs.size(); ++i)
            if (runs[i].from >= 0) {
                watched.push_back({runs[i].from, POLLIN, 0});
                whose.push_back(i);
            }
        if (!watched.empty() && poll(watched.data(), watched.size(), 200) > 0)
            for (size_t w = 0; w < watched.size(); ++w)
                if (watched[w].revents) read_reports(runs[whose[w]]);
        // Reap what ended; a failed piece stops the others.
        bool all_ended = true;
        for (Running& r : runs) {
            if (r.pid > 0 && !r.ended) {
                int status = 0;
                const pid_t got = waitpid(r.pid, &status, watched.empty() ? 0 : WNOHANG);
                if (got == r.pid) {
                    r.ended = true;
                    r.failed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
                }
            }
            all_ended = all_ended && (r.pid <= 0 || r.ended);
            if (r.failed && !stopping) {
                stopping = true;
                stop_all(runs);
            }
        }
        if (interrupted && !stopping) {
            stopping = true;
            stop_all(runs);
        }
        int64_t done = 0;
        const Running* shown = nullptr;
        for (const Running& r : runs) {
            done += r.done;
            if (!shown && !r.ended) shown = &r;
        }
        if (!shown) shown = &runs.back();
        progress_update(done, shown->order, shown->scene, all_ended);
        if (all_ended) break;
    }
    for (Running& r : runs)
        if (r.from >= 0) close(r.from);
    progress_finish();
    if (interrupted) {
        error = "interrupted";
        return false;
    }
    for (size_t i = 0; i < runs.size() && ok; ++i)
        if (runs[i].failed) {
            error = "piece " + std::to_string(i + 1) + " of " + std::to_string(runs.size()) +
                " of the capture failed (see its message above)";
            ok = false;
        }
    return ok;
}

bool join_pieces(const std::vector<Piece>& pieces, const std::string& list_path, const std::string& wav_path,
                 const Preset& preset, const std::string& output_path, std::string& error)
{
    FILE* list = std::fopen(list_path.c_str(), "w");
    if (!list) {
        error = "cannot write " + list_path + ": " + std::strerror(errno);
        return false;
    }
    // Names relative to the list, which sits beside the pieces.
    // Each with its exact length, so that the next starts on its frame's
    // time rather than on the length the container rounds.
    for (const Piece& p : pieces) {
        const size_t slash = p.output.find_last_of('/');
        std::fprintf(list, "file '%s'\nduration %.6f\n", p.output.substr(slash + 1).c_str(), double(p.count) / 60.0);
    }
    if (std::fclose(list) != 0) {
        error = "cannot write " + list_path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> arguments = {"-loglevel", "error", "-f",    "concat", "-i",    list_path, "-i",
                                          wav_path,    "-map",  "0:v:0", "-map",   "1:a:0", "-c:v",    "copy"};
    arguments.insert(arguments.end(), preset.audio_arguments.begin(), preset.audio_arguments.end());
    arguments.insert(arguments.end(), preset.container_arguments.begin(), preset.container_arguments.end());
    arguments.push_back(output_path);
    std::string messages;
    if (ffmpeg_run(arguments, messages, error)) return true;
    if (error != "interrupted") error = "cannot join the pieces: " + error;
    return false;
}
