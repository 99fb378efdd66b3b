// picture_gauge: how vivid and legible the demo's picture is, measured on
// frames drawn offscreen with the real images (see gauge_run.h).
//   picture_gauge [--data DIR] [--moments N] [--scenes 1,2,...] [--no-words]
//                 [--stills DIR] [--check]
// Prints a table per scene (colourfulness M and luma spread, worst and
// median of its moments) and per word (contrast against its surround and the
// ceiling the card allows), then the targets missed. Exit status 0, or 2 with
// --check when a target is missed; 1 on failure (bad option, no music.it or
// imgz/ in the data directory, no EGL).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gauge_run.h"

namespace {

const char* scene_names[11] = {"",          "title", "field",  "frames", "wheels", "rows",
                               "greetings", "chaos", "tunnel", "globe",  "finale"};

int usage()
{
    std::fprintf(stderr,
                 "usage: picture_gauge [--data DIR] [--moments N] [--scenes 1,2,...] [--no-words] "
                 "[--stills DIR] [--check]\n");
    return 1;
}

bool parse_scenes(const char* text, std::vector<int>& scenes)
{
    for (const char* p = text; *p;) {
        char* end = nullptr;
        const long s = std::strtol(p, &end, 10);
        if (end == p || s < 1 || s > 10) return false;
        scenes.push_back(int(s));
        p = *end == ',' ? end + 1 : end;
        if (*end && *end != ',') return false;
    }
    return !scenes.empty();
}

void print(const gauge_result& r)
{
    std::printf("scene            moments   M worst  M median   luma sd worst  luma sd median\n");
    std::vector<double> medians;
    for (const scene_measure& s : r.scenes) {
        std::printf("%2d %-12s %8d %9.1f %9.1f %15.1f %15.1f\n", s.scene, scene_names[s.scene], s.moments, s.m_worst,
                    s.m_median, s.luma_sd_worst, s.luma_sd_median);
        medians.push_back(s.m_median);
    }
    if (!medians.empty()) std::printf("median scene M %.1f\n", median_of(medians));
    if (!r.words.empty())
        std::printf(
            "\nword                        picture     scene  at (s)  shown  contrast  ceiling  letters  ring\n");
    for (const word_measure& w : r.words)
        std::printf("%-27s %-11s %5d %7.2f %6.2f %8.2f %8.2f %8zu %5zu\n", ("\"" + w.text + "\"").c_str(), w.picture,
                    w.scene, w.seconds_in_scene, w.shown, w.contrast, w.ceiling, w.letter_pixels, w.ring_pixels);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string data = ".", stills;
    int moments = 6;
    bool words = true, check = false;
    std::vector<int> scenes;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--data" && has_value)
            data = argv[++i];
        else if (a == "--moments" && has_value) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end || n < 1 || n > 100) return usage();
            moments = int(n);
        } else if (a == "--scenes" && has_value) {
            if (!parse_scenes(argv[++i], scenes)) return usage();
        } else if (a == "--stills" && has_value)
            stills = argv[++i];
        else if (a == "--no-words")
            words = false;
        else if (a == "--check")
            check = true;
        else if (a == "--help") {
            usage();
            return 0;
        } else
            return usage();
    }
    if (chdir(data.c_str()) != 0) {
        std::fprintf(stderr, "picture_gauge: cannot enter %s\n", data.c_str());
        return 1;
    }
    gauge_result result;
    std::string error;
    if (!run_gauge(moments, scenes, words, stills, result, error)) {
        std::fprintf(stderr, "picture_gauge: %s\n", error.c_str());
        return 1;
    }
    print(result);
    const std::vector<std::string> missed = missed_targets(result);
    std::printf("\n%s\n", missed.empty() ? "targets: all met" : "targets missed:");
    for (const std::string& m : missed) std::printf("  %s\n", m.c_str());
    return check && !missed.empty() ? 2 : 0;
}
