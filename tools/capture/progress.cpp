// progress.cpp: the progress bar on stderr. See progress.h. Capture main thread.
#include "progress.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

bool progress_quiet = false;
int progress_report_fd = -1;

namespace {

using clock_type = std::chrono::steady_clock;

// Written by progress_* only.
const char* task_name = "";
int64_t task_total = 0;
clock_type::time_point started, last_drawn;
bool line_open = false;
size_t last_length = 0;

std::string minutes_seconds(double seconds)
{
    if (seconds < 0) seconds = 0;
    const long s = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

}  // namespace

void progress_start(const char* task, int64_t total)
{
    task_name = task;
    task_total = total;
    started = clock_type::now();
    last_drawn = started - std::chrono::seconds(1);
}

void progress_update(int64_t done, int order, int scene, bool force)
{
    if (progress_quiet && progress_report_fd < 0) return;
    const clock_type::time_point now = clock_type::now();
    if (!force && now - last_drawn < std::chrono::milliseconds(200)) return;
    last_drawn = now;
    if (progress_report_fd >= 0) {
        char report[64];
        const int length = std::snprintf(report, sizeof report, "%lld %d %d\n", (long long)done, order, scene);
        if (length > 0 && write(progress_report_fd, report, size_t(length)) < 0) {}  // the parent may be gone
        return;
    }

    const double elapsed = std::chrono::duration<double>(now - started).count();
    const double fps = elapsed > 0 ? double(done) / elapsed : 0.0;
    const std::string left = done > 0 && fps > 0 ? minutes_seconds(double(task_total - done) / fps) : "-:--";
    constexpr int bar_width = 24;
    const int filled = task_total > 0 ? int(bar_width * done / task_total) : 0;
    std::string bar(size_t(filled), '#');
    bar.append(size_t(bar_width - filled), '.');

    char line[256];
    const int length =
        std::snprintf(line, sizeof line, "%s  order %2d  scene %2d  [%s] %lld/%lld  %5.1f fps  %s left", task_name,
                      order, scene, bar.c_str(), (long long)done, (long long)task_total, fps, left.c_str());
    // Pad over the rest of a longer previous line (no terminal codes, so the
    // line reads the same in a log).
    std::string text = "\r" + std::string(line, size_t(length > 0 ? length : 0));
    if (size_t(length) < last_length) text.append(last_length - size_t(length), ' ');
    last_length = size_t(length);
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    line_open = true;
}

void progress_finish()
{
    if (line_open) std::fputs("\n", stderr);
    line_open = false;
    last_length = 0;
}
