// options.cpp: the command line of demo-capture. See options.h. Main thread.
#include "options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

const char* capture_usage = "usage: demo-capture [options] --video FILE.mp4\n"
                            "       demo-capture [options] --frames DIR\n"
                            "       demo-capture [options] --stills DIR [--sheet FILE.png] [--at SECONDS]\n"
                            "\n"
                            "Renders the demo offscreen, frame by frame in step with its music, the same\n"
                            "on every run and every machine.\n"
                            "\n"
                            "  --video FILE.mp4   H.264 and AAC in MP4, through ffmpeg\n"
                            "  --frames DIR       frame_000000.png ... and audio.wav into a new directory\n"
                            "  --stills DIR       one PNG per scene and contact_sheet.png into a new directory\n"
                            "  --sheet FILE.png   the contact sheet of the ten scenes (5 x 2)\n"
                            "  --at SECONDS       moment of the stills, seconds after each cut (default 5)\n"
                            "  --orders A-B       only the music's orders A to B (or --orders A); default all\n"
                            "  --max-seconds S    at most S seconds from the start of the range\n"
                            "  --size WxH         4:3, 640x480 (default) or larger, e.g. 1280x960\n"
                            "  --data DIR         where music.it and imgz/ are (default: current directory)\n"
                            "  --quiet            no progress line\n";

namespace {

bool parse_int(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

bool parse_seconds(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value) && value >= 0;
}

bool parse_size(const std::string& text, int& width, int& height, std::string& error)
{
    const size_t x = text.find('x');
    if (x == std::string::npos || !parse_int(text.substr(0, x), width) || !parse_int(text.substr(x + 1), height)) {
        error = "--size wants WIDTHxHEIGHT, e.g. 1280x960, not '" + text + "'";
        return false;
    }
    if (long(width) * 3 != long(height) * 4) {
        error = "--size " + text + " is not 4:3 (the picture's frame is 4:3: 640x480, 800x600, 1280x960, ...)";
        return false;
    }
    if (width < 640) {
        error = "--size " + text + " is smaller than 640x480, the demo's own size";
        return false;
    }
    if (width % 2 || height % 2) {
        error = "--size " + text + ": width and height must be even (H.264 in 4:2:0)";
        return false;
    }
    return true;
}

bool parse_orders(const std::string& text, int& first, int& last, std::string& error)
{
    const size_t dash = text.find('-');
    bool ok;
    if (dash == std::string::npos) {
        ok = parse_int(text, first);
        last = first;
    } else {
        ok = parse_int(text.substr(0, dash), first) && parse_int(text.substr(dash + 1), last);
    }
    if (!ok || first > last) {
        error = "--orders wants A-B with A <= B (orders of the music, from 0), or one order A; not '" + text + "'";
        return false;
    }
    return true;
}

}  // namespace

bool parse_options(int argc, char** argv, CaptureOptions& o, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            o.show_help = true;
            return true;
        }
        if (name == "--quiet") {
            o.quiet = true;
            continue;
        }
        const char* known[] = {"--video",  "--frames",      "--stills", "--sheet", "--at",
                               "--orders", "--max-seconds", "--size",   "--data"};
        bool is_known = false;
        for (const char* k : known) is_known = is_known || name == k;
        if (!is_known) {
            error = "unknown option '" + name + "'";
            return false;
        }
        if (i + 1 >= argc) {
            error = name + " wants a value";
            return false;
        }
        const std::string value = argv[++i];
        if (value.empty()) {
            error = name + " wants a value";
            return false;
        }
        if (name == "--video")
            o.video = value;
        else if (name == "--frames")
            o.frames = value;
        else if (name == "--stills")
            o.stills = value;
        else if (name == "--sheet")
            o.sheet = value;
        else if (name == "--data")
            o.data_dir = value;
        else if (name == "--size") {
            if (!parse_size(value, o.width, o.height, error)) return false;
        } else if (name == "--orders") {
            if (!parse_orders(value, o.first_order, o.last_order, error)) return false;
            o.orders_given = true;
        } else if (name == "--max-seconds") {
            if (!parse_seconds(value, o.max_seconds) || o.max_seconds <= 0) {
                error = "--max-seconds wants a number of seconds above 0, not '" + value + "'";
                return false;
            }
        } else if (name == "--at") {
            if (!parse_seconds(value, o.at)) {
                error = "--at wants a number of seconds (0 or more), not '" + value + "'";
                return false;
            }
            o.at_given = true;
        }
    }
    const int kinds = int(!o.video.empty()) + int(!o.frames.empty()) + int(!o.stills.empty() || !o.sheet.empty());
    if (kinds == 0) {
        error = "say what to write: --video FILE.mp4, --frames DIR or --stills DIR";
        return false;
    }
    if (kinds > 1) {
        error = "one kind of output at a time: --video, --frames, or --stills/--sheet";
        return false;
    }
    const bool stills = !o.stills.empty() || !o.sheet.empty();
    if (stills && (o.orders_given || o.max_seconds > 0)) {
        error = "--orders and --max-seconds go with --video and --frames; stills take --at";
        return false;
    }
    if (!stills && o.at_given) {
        error = "--at goes with --stills and --sheet";
        return false;
    }
    return true;
}
