// command_line.cpp: the program's arguments and its help (see command_line.h).
//
// The version comes from the build (DEMO_VERSION, the project's version in
// CMakeLists.txt); a build without it says "unknown".
#include "driver/command_line.h"

#include <cstring>

#ifndef DEMO_VERSION
// Has to be a string, since version_text appends it to a std::string; with this fallback --version
// prints "prism-weather unknown".
#define DEMO_VERSION "unknown"
#endif

namespace {

// Records a fault without stopping the parse: the loop in parse_command_line runs on after it, and
// the action itself serves as the mark that a fault was already found.
void refuse(CommandLine& line, const std::string& complaint)
{
    // For "--foo --bar" the complaint stays "unknown option '--foo'", because the second call
    // returns here.
    if (line.action == refuse_usage) return;  // the first fault is the one named
    line.action = refuse_usage;
    line.complaint = complaint;
}

// The last component of a path, either separator counted.
std::string program_name(const char* path)
{
    // A missing or empty argv[0] is answered before the scan below, which dereferences the
    // pointer.
    if (!path || !*path) return "prism-weather";
    const char* name = path;
    // A separator starts a new name only when a character follows it, so a trailing one does not
    // leave the name empty: "bin/demo/" gives "demo/" here, and the loop below strips it to
    // "demo".
    for (const char* c = path; *c; ++c)
        if ((*c == '/' || *c == '\\') && c[1]) name = c + 1;
    std::string shown = name;
    while (!shown.empty() && (shown.back() == '/' || shown.back() == '\\')) shown.pop_back();
    // A path such as "/" is stripped to nothing and gets the default name.
    return shown.empty() ? "prism-weather" : shown;
}

}  // namespace

// Scans once from left to right, gathering flags and values, and settles the action only after the
// loop. The result therefore does not depend on where --help, --version or a bad argument stands
// in the line.
CommandLine parse_command_line(int argc, const char* const* argv)
{
    CommandLine line;
    bool help = false, version = false, options_ended = false;
    for (int i = 1; i < argc; ++i) {
        // A null entry is read as an empty argument, which the operand test below then refuses.
        const std::string argument = argv[i] ? argv[i] : "";
        // The size test comes before the look at the first character and takes in "" as well as
        // "-". After "--" even "--help", or a second "--", counts as an operand.
        const bool operand = options_ended || argument.size() < 2 || argument[0] != '-';  // "-" is one too
        if (operand) {
            refuse(line, "unexpected argument '" + argument + "'");
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--window") {
            line.window = true;
        } else if (argument == "--monitor") {
            // The next argument is the value whatever it looks like: "--monitor --window" sets the
            // monitor to "--window" and leaves window false. The null test covers an argv that
            // ends before argc says.
            if (i + 1 >= argc || !argv[i + 1]) {
                refuse(line, "option '--monitor' needs a monitor's name or number");
            } else if (!*argv[i + 1]) {
                refuse(line, "option '--monitor' needs a monitor's name or number, not an empty one");
                // Steps over the empty value, so that the loop does not examine it again as an
                // operand.
                ++i;
            } else {
                // The increment consumes the value together with its option.
                line.monitor = argv[++i];
            }
        } else if (argument.rfind("--monitor=", 0) == 0) {
            // rfind with position 0 can match only at the start, so this is a prefix test.
            // Everything after the first '=' is the value: "--monitor=a=b" gives "a=b".
            if (argument.size() == std::strlen("--monitor="))
                refuse(line, "option '--monitor' needs a monitor's name or number, not an empty one");
            else
                line.monitor = argument.substr(std::strlen("--monitor="));
        } else if (argument.rfind("--help=", 0) == 0 || argument.rfind("--version=", 0) == 0 ||
                   argument.rfind("--window=", 0) == 0) {
            // Cut at the '=', so "--help=yes" is reported as option '--help'.
            refuse(line, "option '" + argument.substr(0, argument.find('=')) + "' takes no value");
        } else {
            // Options match only in full: an abbreviation such as "--win" or a short form such as
            // "-h" ends here.
            refuse(line, "unknown option '" + argument + "'");
        }
    }
    // Must come before the help and version choice, which would overwrite the refusal. The window
    // and monitor fields may already hold values from the good arguments.
    if (line.action == refuse_usage) return line;
    if (help)
        line.action = show_help;
    else if (version)
        line.action = show_version;
    return line;
}

// Runs on a line already parsed and leaves action and complaint alone, so a refused line stays
// refused.
void add_environment(CommandLine& line, const char* demo_window, const char* demo_monitor)
{
    // Can only switch the window on: DEMO_WINDOW=0 does not undo --window.
    if (demo_window && std::strcmp(demo_window, "1") == 0) line.window = true;
    // An empty monitor reliably means that none was given, because the parser refuses empty values
    // instead of storing them.
    if (line.monitor.empty() && demo_monitor && *demo_monitor) line.monitor = demo_monitor;
}

std::string version_text() { return std::string("prism-weather ") + DEMO_VERSION + "\n"; }

namespace {

// One part of the help as each system prints it, every line ended. A null
// text leaves the part out on that system; `as_on_linux` takes Linux's.
struct HelpPart {
    const char* linux_text;
    // Null here drops the part on Windows, as for DISPLAY; as_on_linux is a different pointer and
    // selects linux_text.
    const char* windows_text;
};
// Recognised by its address, not its content: usage_text compares pointers, so table entries must
// name this constant and not write a literal of their own.
const char* const as_on_linux = "";

// The help after its synopsis, in order; the data folder this run reads
// follows the last part.
const HelpPart help_parts[] = {
    {"Prism Weather, a real-time audiovisual demo: its music and ten scenes,\n"
     "full screen.\n"
     "It ends by itself at the end of the music, or at once on Escape, Q or q\n"
     "(exit status 1 either way).\n"
     "\n"
     "Options:\n"
     "  --window        play in a 640x480 window instead of full screen\n"
     "                  (as DEMO_WINDOW=1)\n",
     as_on_linux},
    {"  --monitor NAME  fill this monitor: a RandR monitor's name, or its number\n"
     "                  from 0 as 'xrandr --listmonitors' shows it; also\n"
     "                  --monitor=NAME (as DEMO_MONITOR=NAME, which it overrides)\n",
     "  --monitor NAME  fill this monitor: its device name as Windows gives it\n"
     "                  (\\\\.\\DISPLAY2), or its number from 0 in the order Windows\n"
     "                  lists the monitors; also --monitor=NAME (as\n"
     "                  DEMO_MONITOR=NAME, which it overrides)\n"},
    {"  --help          print this help and exit (status 0)\n"
     "  --version       print the version and exit (status 0)\n"
     "Any other argument: this help on stderr, status 2, nothing opened.\n",
     as_on_linux},
    {"\n"
     "Environment:\n"
     "  DEMO_DATA=DIR           read music.it and imgz/ from DIR and nowhere else\n"
     "  DEMO_WINDOW=1           as --window\n"
     "  DEMO_MONITOR=NAME       as --monitor NAME\n",
     "\n"
     "Environment:\n"
     "  DEMO_DATA=DIR           read music.it and imgz\\ from DIR and nowhere else\n"
     "  DEMO_WINDOW=1           as --window\n"
     "  DEMO_MONITOR=NAME       as --monitor NAME\n"},
    {"  DEMO_VERBOSE=1          one line on stderr for an end nobody asked for,\n"
     "                          for GLUT's warnings, for an X error of an optional\n"
     "                          request, for the renderer and the presentation\n"
     "                          path, and for a music.it or imgz/ that is missing\n"
     "                          or unreadable\n",
     "  DEMO_VERBOSE=1          one line on stderr for an end nobody asked for,\n"
     "                          for GLUT's warnings, for the renderer and the\n"
     "                          presentation path, and for a music.it or imgz\\\n"
     "                          that is missing or unreadable\n"},
    {"  DEMO_TRUST_GAME_MODE=1  keep the 640x480 mode whenever GLUT enters it,\n"
     "                          without checking that the screen changed\n"
     "  DEMO_DRAW_ALL=1         draw every object, even those that change no pixel\n"
     "  VIEWING_GAMMA=G         correct images that declare their gamma for a\n"
     "                          display of gamma G (a positive number)\n"
     "  DEMO_TEST_STALL_SECONDS=S  a test hook: the first frame drawn S seconds\n"
     "                          after start-up never returns\n",
     as_on_linux},
    {"  DISPLAY                 the X server to show the demo on\n", nullptr},
    {"  SDL_AUDIODRIVER         the sound output (pulseaudio, pipewire, alsa, ...)\n",
     "  SDL_AUDIODRIVER         the sound output (wasapi, directsound, winmm, ...)\n"},
    {"\n"
     "Data: music.it and the 25 images of imgz/ are read from one folder, the\n"
     "first of:\n"
     "  1. DEMO_DATA, when set and not empty;\n"
     "  2. the working directory, when it holds music.it or imgz/;\n"
     "  3. the program's own data folder: <prefix>/share/prism-weather for an\n"
     "     installed program (<prefix> is the folder above the program's own),\n"
     "     the source tree's data/ for a program in its build directory.\n",
     "\n"
     "Data: music.it and the 25 images of imgz\\ are read from one folder, the\n"
     "first of:\n"
     "  1. DEMO_DATA, when set and not empty;\n"
     "  2. the working directory, when it holds music.it or imgz\\;\n"
     "  3. the program's own folder, where the zip puts them beside it.\n"},
    {"Nothing is taken from a second folder. Without music.it the title plays,\n"
     "silent, until a quit key; without an image its cards are drawn untextured.\n"
     "This run reads: ",
     as_on_linux},
};

// A path as the system writes it: Windows separates folders with '\\'.
std::string shown_path(std::string path, HelpSystem system)
{
    // Only the Windows form is rewritten, "C:/demo/data" becoming "C:\demo\data". The path is a
    // by-value copy, so the caller's string keeps its separators.
    if (system == help_windows)
        for (char& c : path)
            if (c == '/') c = '\\';
    return path;
}

}  // namespace

// Joins the synopsis, the table's parts in order and the data folder. The system is a parameter,
// so either system's help can be produced on any build.
std::string usage_text(const char* program_path, const std::string& data_folder, HelpSystem system)
{
    const std::string name = program_name(program_path);
    // The seven spaces match the width of "Usage: ", which puts both forms of the command under
    // each other.
    std::string text = "Usage: " + name + " [--window] [--monitor NAME]\n" + "       " + name + " --help | --version\n";
    for (const HelpPart& part : help_parts) {
        // The && binds before the ?:, so a null windows_text, being different from as_on_linux, is
        // chosen as it is and not replaced by the Linux text.
        const char* shown =
            system == help_windows && part.windows_text != as_on_linux ? part.windows_text : part.linux_text;
        // Appending a null pointer to a std::string is undefined, so a part left out has to be
        // skipped here.
        if (shown) text += shown;
    }
    // The table's last part ends in "This run reads: " with no newline, so the folder completes
    // that line; a part added after it would come between the two.
    return text + shown_path(data_folder, system) + "\n";
}
