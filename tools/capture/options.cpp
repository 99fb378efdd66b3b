// options.cpp: the command line of demo-capture. See options.h. Main thread.
#include "options.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Turns the command line into a CaptureOptions whose parts agree with each other, or into a
// message saying why not. parse_options walks argv once: set_switch takes the options without a
// value, take_value and apply_option handle the rest, and Given records which of the preset's
// values were set by hand. After the walk fill_from_preset supplies the others, and check_size,
// settle_output and check_video_name judge the combination, so they do not depend on the order of
// the options. The first failure stops the parse, and the options may then be half filled.
std::string capture_usage()
{
    // The defaults and limits in this text are typed by hand: 5 seconds for --at must follow
    // CaptureOptions::at, and 1 to 4 for --supersample the range in apply_option. --piece and
    // --piece-output are accepted but not listed.
    return "usage: demo-capture [options] --video FILE.mp4\n"
           "       demo-capture [options] --frames DIR\n"
           "       demo-capture [options] --stills DIR [--sheet FILE.png] [--at SECONDS]\n"
           "\n"
           "Renders the demo offscreen, frame by frame in step with its music, the same\n"
           "on every run and every machine.\n"
           "\n"
           "  --video FILE.mp4   H.264 and AAC in MP4, through ffmpeg (Matroska, .mkv, for --preset archive)\n"
           "  --frames DIR       frame_000000.png ... and audio.wav into a new directory\n"
           "  --stills DIR       one PNG per scene and contact_sheet.png into a new directory\n"
           "  --sheet FILE.png   the contact sheet of the ten scenes (5 x 2)\n"
           "  --at SECONDS       moment of the stills, seconds after each cut (default 5); given\n"
           "                     several times, ten stills and a sheet for each moment, in one pass\n"
           "  --orders A-B       only the music's orders A to B (or --orders A); default all\n"
           "  --max-seconds S    at most S seconds from the start of the range\n"
           "  --size WxH         output size: 640x480 (default) or larger, 4:3, or 16:9 with --frame 16:9\n"
           "  --frame 4:3|16:9   16:9 centres the 4:3 picture between black pillars (default 4:3;\n"
           "                     without --size, 16:9 is 1280x720, or the preset's height)\n"
           "  --supersample N    draw at N times the size (1 to 4) and average each N x N block\n"
           "                     down to one pixel (default 1, presets 2)\n"
           "  --preset NAME      the usual outputs; --size, --frame and --supersample override:\n" +
        preset_help() +
        "  --loudnorm         the video's audio set to -14 LUFS integrated, peaks at most -1 dBTP,\n"
        "                     by one gain (two passes of ffmpeg's loudnorm, linear); default off\n"
        "  --jobs N           draw N pieces of the range in parallel processes and join them\n"
        "                     (default: one per core)\n"
        "  --data DIR         where music.it and imgz/ are (default: as the demo finds them:\n"
        "                     DEMO_DATA, else the current directory when it holds music.it\n"
        "                     or imgz/, else the program's own data folder)\n"
        "  --quiet            no progress line\n";
}

namespace {

// Digits only: a sign, a space or an empty text is refused. At most nine digits, so the largest
// value, 999999999, still fits a 32-bit int and the cast loses nothing.
bool parse_int(const std::string& text, int& value)
{
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    value = static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
    return true;
}

// strtod stops at the first character it cannot use, so "5s" fails because end is not at the
// terminator. An empty text leaves end on the terminator and needs its own test; isfinite turns
// away "inf" and "nan", which strtod accepts.
bool parse_seconds(const std::string& text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0' && std::isfinite(value) && value >= 0;
}

bool parse_size(const std::string& text, int& width, int& height, std::string& error)
{
    // Split at the first x: "1280x960" gives 1280 and 960, while "1280x960x2" fails because
    // "960x2" is not all digits.
    const size_t x = text.find('x');
    if (x == std::string::npos || !parse_int(text.substr(0, x), width) || !parse_int(text.substr(x + 1), height)) {
        error = "--size wants WIDTHxHEIGHT, e.g. 1280x960, not '" + text + "'";
        return false;
    }
    return true;
}

// The size against the frame: a 4:3 picture of at least 640x480, even
// sides (H.264 in 4:2:0); in 16:9 the picture's width 4h/3 is then whole
// and even too (h is a multiple of 18).
bool check_size(int width, int height, bool wide, std::string& error)
{
    const std::string text = std::to_string(width) + "x" + std::to_string(height);
    // Cross-multiplied to stay exact, with no rounded ratio: 800x600 gives 2400 on both sides. In
    // 16:9, 854x480 gives 7686 against 7680 and is refused.
    if (!wide && long(width) * 3 != long(height) * 4) {
        error = "--size " + text + " is not 4:3 (the picture's frame is 4:3: 640x480, 800x600, 1280x960, ...;" +
            " --frame 16:9 for 1280x720, 1920x1080, ...)";
        return false;
    }
    if (wide && long(width) * 9 != long(height) * 16) {
        error = "--size " + text + " is not 16:9, and --frame 16:9 wants it (1280x720, 1920x1080, 3840x2160, ...)";
        return false;
    }
    // The height alone is enough here, since the ratio is already settled: a 4:3 size 480 high is
    // 640 wide. This also refuses 0x0, which passes the ratio tests.
    if (height < 480) {
        error = "--size " + text + " is smaller than 640x480, the demo's own size";
        return false;
    }
    // The ratio does not guarantee this: 644x483 is exactly 4:3 but has an odd height.
    if (width % 2 || height % 2) {
        error = "--size " + text + ": width and height must be even (H.264 in 4:2:0)";
        return false;
    }
    return true;
}

// Both bounds are included. count is overwritten even when the value is out of range, so a caller
// must give up on false, as apply_option does.
bool parse_count(const std::string& name, const std::string& value, int low, int high, int& count, std::string& error)
{
    if (parse_int(value, count) && count >= low && count <= high) return true;
    error = name + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
        value + "'";
    return false;
}

// "FIRST:COUNT:INDEX", the frames of one piece.
bool parse_piece(const std::string& text, CaptureOptions& o)
{
    const size_t colon = text.find(':'), second = text.find(':', colon + 1);
    if (colon == std::string::npos || second == std::string::npos) return false;
    // Parsed into locals first, so o changes only when the three numbers are good: "120:60:3" is
    // 60 frames from frame 120, numbered from 3. An empty piece (count 0) is refused.
    int first = -1, count = 0, index = -1;
    if (!parse_int(text.substr(0, colon), first) || !parse_int(text.substr(colon + 1, second - colon - 1), count) ||
        !parse_int(text.substr(second + 1), index) || count == 0)
        return false;
    o.piece_first = first;
    o.piece_count = count;
    o.piece_index = index;
    return true;
}

// "3-7" gives 3 and 7, and "18" gives 18 twice. Whether the music has such orders is not known
// yet; make_plan reports a range that holds no frame.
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
    // ok is tested first, so first and last are compared only when both were parsed.
    if (!ok || first > last) {
        error = "--orders wants A-B with A <= B (orders of the music, from 0), or one order A; not '" + text + "'";
        return false;
    }
    return true;
}

// What the command line gave itself, so that the preset fills in the rest.
struct Given {
    // The values in CaptureOptions cannot tell this: --size 640x480 equals the default, yet must
    // win over a preset's height.
    bool size = false, frame = false, supersample = false;
};

// The options that take no value; false for any other name.
bool set_switch(const std::string& name, CaptureOptions& o)
{
    if (name == "--quiet")
        o.quiet = true;
    else if (name == "--loudnorm")
        o.loudnorm = true;
    else
        return false;
    return true;
}

// Must list the same names as the branches of apply_option. A name missing here is refused as
// unknown; one listed here without a branch there would be accepted and do nothing.
bool known_option(const std::string& name)
{
    const char* known[] = {"--video",  "--frames",      "--stills", "--sheet", "--at",
                           "--orders", "--max-seconds", "--size",   "--data",  "--frame",
                           "--preset", "--supersample", "--jobs",   "--piece", "--piece-output"};
    for (const char* k : known)
        if (name == k) return true;
    return false;
}

// The value after option argv[i] (moving i onto it): a known option with a
// value that is not empty.
bool take_value(int argc, char** argv, int& i, std::string& value, std::string& error)
{
    const std::string name = argv[i];
    // The name is checked before the value, so a mistyped option at the end of the line is called
    // unknown and not told that it wants a value.
    if (!known_option(name)) {
        error = "unknown option '" + name + "'";
        return false;
    }
    if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        error = name + " wants a value";
        return false;
    }
    // i now stands on the value, and the ++i of parse_options' loop moves on to the next option.
    value = argv[++i];
    return true;
}

// --at SECONDS, once per moment.
bool add_moment(const std::string& value, CaptureOptions& o, std::string& error)
{
    double seconds = 0;
    if (!parse_seconds(value, seconds)) {
        error = "--at wants a number of seconds (0 or more), not '" + value + "'";
        return false;
    }
    // Compared as numbers, not as text: --at 5 and --at 5.0 are the same moment.
    for (double earlier : o.ats)
        if (earlier == seconds) {
            error = "--at " + value + " is given twice";
            return false;
        }
    o.at_given = true;
    // ats and at_texts grow together, so an index means the same moment in both; at stays the
    // first: --at 3 --at 8 leaves it at 3.
    o.ats.push_back(seconds);
    o.at_texts.push_back(value);
    o.at = o.ats.front();
    return true;
}

// One known option and its value into o.
bool apply_option(const std::string& name, const std::string& value, CaptureOptions& o, Given& given,
                  std::string& error)
{
    // An option given twice keeps its last value, except --at, which collects them.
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
    else if (name == "--piece-output")
        o.piece_output = value;
    else if (name == "--size") {
        if (!parse_size(value, o.width, o.height, error)) return false;
        given.size = true;
    } else if (name == "--frame") {
        if (value != "4:3" && value != "16:9") {
            error = "--frame wants 4:3 or 16:9, not '" + value + "'";
            return false;
        }
        o.wide = value == "16:9";
        given.frame = true;
    } else if (name == "--preset") {
        // Only the pointer is kept here; the preset's values are read after the whole line. A null
        // from an unknown name ends the parse at once, before fill_from_preset would follow it.
        o.preset = find_preset(value);
        if (!o.preset) {
            error = "no preset '" + value + "'; the presets are:\n" + preset_help();
            return false;
        }
    } else if (name == "--supersample") {
        if (!parse_count(name, value, 1, 4, o.supersample, error)) return false;
        given.supersample = true;
    } else if (name == "--jobs") {
        // 0 cannot be asked for: it is the default, meaning one process per core.
        if (!parse_count(name, value, 1, 64, o.jobs, error)) return false;
    } else if (name == "--piece") {
        if (!parse_piece(value, o)) {
            error = "--piece wants FIRST:COUNT:INDEX";
            return false;
        }
    } else if (name == "--orders") {
        if (!parse_orders(value, o.first_order, o.last_order, error)) return false;
        o.orders_given = true;
    } else if (name == "--max-seconds") {
        // 0 passes parse_seconds but is refused here, because max_seconds 0 stands for no limit.
        if (!parse_seconds(value, o.max_seconds) || o.max_seconds <= 0) {
            error = "--max-seconds wants a number of seconds above 0, not '" + value + "'";
            return false;
        }
    } else if (name == "--at") {
        return add_moment(value, o, error);
    }
    return true;
}

// What was not given comes from the preset (the plain one: 640x480, 4:3).
void fill_from_preset(CaptureOptions& o, const Given& given)
{
    // Settled before the size, whose width depends on wide. A --size given without --frame is
    // therefore checked against the preset's shape.
    if (!given.frame) o.wide = o.preset->wide;
    if (!given.supersample) o.supersample = o.preset->supersample;
    if (!given.size) {
        const int height = o.preset == &plain_preset && o.wide ? 720 : o.preset->height;
        o.height = height;
        // Multiplied before dividing, as 16 / 9 alone would be 1: 720 * 16 / 9 is 1280. check_size
        // still tests the result.
        o.width = o.wide ? height * 16 / 9 : height * 4 / 3;
    }
}

// One kind of output, with the options that go with it; the moments of the
// stills settled (the default one where none was given).
bool settle_output(CaptureOptions& o, std::string& error)
{
    if (o.piece_first >= 0 && o.piece_output.empty()) {
        error = "--piece goes with --piece-output";
        return false;
    }
    // --stills and --sheet count as one kind together, so both may be given; --video with --frames
    // makes 2 and is refused.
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
    if (o.ats.size() > 1 && !o.sheet.empty()) {
        error = "--sheet takes one --at; with several, --stills writes a contact sheet for each moment";
        return false;
    }
    // From here ats holds at least one moment. at_texts stays empty when the default was used, so
    // the two lengths then differ.
    if (o.ats.empty()) o.ats.push_back(o.at);
    // Asks at_given and not ats, which the line above has just filled.
    if (!stills && o.at_given) {
        error = "--at goes with --stills and --sheet";
        return false;
    }
    if (o.loudnorm && o.video.empty()) {
        error = "--loudnorm goes with --video (the WAV of --frames stays the module's own)";
        return false;
    }
    return true;
}

// The video file's name ends as its container: .mkv for Matroska, else not
// .mkv nor .webm.
bool check_video_name(const CaptureOptions& o, std::string& error)
{
    if (o.video.empty()) return true;
    // Finds the last dot or slash, whichever comes later, so a dot in a directory name is no
    // extension: "out.d/clip" has none, "out.d/clip.mkv" has .mkv.
    const size_t dot = o.video.find_last_of("./");
    const std::string extension = dot == std::string::npos || o.video[dot] != '.' ? "" : o.video.substr(dot);
    const bool matroska = o.preset->extension == ".mkv";
    if ((matroska && extension != ".mkv") || (!matroska && (extension == ".mkv" || extension == ".webm"))) {
        error = "--video " + o.video + ": this encoding writes " + (matroska ? "Matroska" : "MP4") +
            "; name the file with " + o.preset->extension;
        return false;
    }
    return true;
}

}  // namespace

bool parse_options(int argc, char** argv, CaptureOptions& o, std::string& error)
{
    Given given;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--help" || name == "-h") {
            // Returns true before the preset and the checks are applied, so the caller has to look
            // at show_help before using anything else.
            o.show_help = true;
            return true;
        }
        // Tried first because take_value knows only options with a value and would call --quiet
        // unknown.
        if (set_switch(name, o)) continue;
        std::string value;
        if (!take_value(argc, argv, i, value, error) || !apply_option(name, value, o, given, error)) return false;
    }
    fill_from_preset(o, given);
    // fill_from_preset must come first: check_size judges the sizes it fills in. The chain stops
    // at the first failure, so error holds one message.
    return check_size(o.width, o.height, o.wide, error) && settle_output(o, error) && check_video_name(o, error);
}
