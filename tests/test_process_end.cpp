// The single way out: ends asked for off the main thread or by a signal are
// carried out by the main thread after its clean-up, with the right status or
// by the same signal; a main thread that does not answer is not waited for
// past the bound. Each case runs in a child process of its own.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/process/process_end.h"

namespace {

enum class Source { thread_end, thread_request, signal_int, signal_term, signal_hup };

struct EndCase {
    const char* name;
    Source source;
    bool main_answers;  // the main thread asks for requests between "frames"
    int status;         // expected exit status, or 0 when ended by `signal`
    int signal;
};

int cleanup_pipe = -1;  // in the child: where the clean-up reports

void report_cleanup()
{
    // Which thread ran the clean-up: the main thread's id is the process id.
    const char where = gettid() == getpid() ? 'M' : 'o';
    (void)!write(cleanup_pipe, &where, 1);
}

[[noreturn]] void child(const EndCase& end_case)
{
    prepare_process_end();
    set_end_cleanup(report_cleanup);
    answer_end_request();  // the main loop has started
    if (end_case.source == Source::thread_end) std::thread([] { end_process(7); }).detach();
    if (end_case.source == Source::thread_request) std::thread([] { request_end(5); }).detach();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a frame
        if (end_case.main_answers) answer_end_request();
    }
}

struct Outcome {
    int wait_status;
    std::string cleanup;  // what the clean-up wrote
    double seconds;       // from the start of the child to its end
};

// Waits for the child (killing it when it has not ended 5 s past the bound) and reads
// what its clean-up wrote to `from`.
Outcome wait_for_child(pid_t pid, int from, std::chrono::steady_clock::time_point start)
{
    Outcome outcome{};
    for (;;) {
        if (waitpid(pid, &outcome.wait_status, WNOHANG) == pid) break;
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(end_answer_bound_ms + 5000)) {
            ADD_FAILURE() << "the child still runs 5 s past the bound";
            kill(pid, SIGKILL);
            waitpid(pid, &outcome.wait_status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    char buffer[16];
    ssize_t got;
    while ((got = read(from, buffer, sizeof buffer)) > 0) outcome.cleanup.append(buffer, size_t(got));
    close(from);
    return outcome;
}

Outcome run(const EndCase& end_case)
{
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        cleanup_pipe = fds[1];
        child(end_case);
    }
    close(fds[1]);
    if (end_case.signal != 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the child is prepared
        kill(pid, end_case.signal);
    }
    return wait_for_child(pid, fds[0], start);
}

}  // namespace

TEST(ProcessEnd, EndsCarriedOutByTheMainThreadOrAfterTheBound)
{
    const EndCase cases[] = {
        {"end_process on another thread", Source::thread_end, true, 7, 0},
        {"request_end on another thread", Source::thread_request, true, 5, 0},
        {"SIGINT", Source::signal_int, true, 0, SIGINT},
        {"SIGTERM", Source::signal_term, true, 0, SIGTERM},
        {"SIGHUP", Source::signal_hup, true, 0, SIGHUP},
        {"end_process, main thread stuck", Source::thread_end, false, 7, 0},
        {"SIGTERM, main thread stuck", Source::signal_term, false, 0, SIGTERM},
    };
    for (const EndCase& end_case : cases) {
        SCOPED_TRACE(end_case.name);
        const Outcome outcome = run(end_case);
        if (end_case.signal != 0) {
            EXPECT_TRUE(WIFSIGNALED(outcome.wait_status) && WTERMSIG(outcome.wait_status) == end_case.signal)
                << "wait status " << outcome.wait_status;
        } else {
            EXPECT_TRUE(WIFEXITED(outcome.wait_status) && WEXITSTATUS(outcome.wait_status) == end_case.status)
                << "wait status " << outcome.wait_status;
        }
        // The clean-up runs once, on the main thread, when the main thread
        // answers; never when the process ends without it.
        EXPECT_EQ(outcome.cleanup, end_case.main_answers ? "M" : "");
        // Not stuck: ended within a frame or two, or soon after the bound.
        const double bound = end_answer_bound_ms / 1000.0;
        if (end_case.main_answers) {
            EXPECT_LT(outcome.seconds, bound + (end_case.signal ? 0.1 : 0.0));
        } else {
            EXPECT_GT(outcome.seconds, bound);
            EXPECT_LT(outcome.seconds, bound + 1.25);
        }
    }
}

// An end on the main thread (the quit key) after an end was asked for but
// not yet answered: the first request wins, and the clean-up runs once, on the
// main thread.
TEST(ProcessEnd, EndOnTheMainThreadAfterARequestEndsAsTheFirstRequest)
{
    struct FirstRequest {
        const char* name;
        int signal;  // sent to the child first; 0: request_end(9) instead
    };
    const FirstRequest cases[] = {{"request_end(9), then end_process(3)", 0}, {"SIGINT, then end_process(1)", SIGINT}};
    for (const FirstRequest& first : cases) {
        SCOPED_TRACE(first.name);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            cleanup_pipe = fds[1];
            prepare_process_end();
            set_end_cleanup(report_cleanup);
            if (first.signal == 0) {
                request_end(9);
                end_process(3);
            }
            // The signal is pending until the signal thread takes it; that
            // thread posts the request right after.
            kill(getpid(), first.signal);
            for (;;) {
                sigset_t pending;
                sigpending(&pending);
                if (!sigismember(&pending, first.signal)) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            end_process(1);
        }
        close(fds[1]);
        const Outcome outcome = wait_for_child(pid, fds[0], start);
        if (first.signal == 0) {
            EXPECT_TRUE(WIFEXITED(outcome.wait_status) && WEXITSTATUS(outcome.wait_status) == 9)
                << "wait status " << outcome.wait_status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(outcome.wait_status) && WTERMSIG(outcome.wait_status) == first.signal)
                << "wait status " << outcome.wait_status;
        }
        EXPECT_EQ(outcome.cleanup, "M");
    }
}
