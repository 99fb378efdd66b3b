// command_line.h: the program's arguments, read before anything is opened.
//
// parse_command_line reads argv[1..] and says what the program is to do:
// play the demo (with --window and --monitor NAME, or --monitor=NAME, taking
// the place of DEMO_WINDOW=1 and DEMO_MONITOR=NAME), print the help, print
// the version, or refuse the command line. The help wins over the version,
// and a single bad argument anywhere refuses the whole line, whatever else it
// holds. "--" ends the options; the demo takes no other operand, so anything
// after it is refused too. A later --monitor replaces an earlier one.
// add_environment fills in, from DEMO_WINDOW and DEMO_MONITOR, what the
// command line left unsaid: an option given wins over the environment.
//
// Pure functions of their arguments (no environment, file system or
// standard stream is touched here), on the main thread at start-up before
// glutInit; they cannot fail. Portable C++ only: a Windows build reads the
// same line.
#pragma once

#include <string>

enum CommandAction { run_demo, show_help, show_version, refuse_usage };

struct CommandLine {
    CommandAction action = run_demo;
    bool window = false;    // a 640x480 window instead of full screen
    std::string monitor;    // the monitor to fill, "" for the primary one
    std::string complaint;  // for refuse_usage: what was wrong, one line without the newline
};

CommandLine parse_command_line(int argc, const char* const* argv);

// demo_window and demo_monitor: the environment's values, null when unset.
// DEMO_WINDOW counts only when it is exactly "1", DEMO_MONITOR only when not
// empty.
void add_environment(CommandLine& line, const char* demo_window, const char* demo_monitor);

// What --version prints: "prism-weather 1.0.0" and a newline.
std::string version_text();

// The system whose help is written: the options are the same, the words for
// monitors, paths, the sound output and the data folder are each system's.
enum HelpSystem { help_linux, help_windows };
#ifdef _WIN32
constexpr HelpSystem this_help_system = help_windows;
#else
constexpr HelpSystem this_help_system = help_linux;
#endif

// What --help prints (and, after the complaint, a refused line on stderr):
// the synopsis, the options, the environment variables and where the data is
// looked for, for the program named `program_path` (argv[0]: its last path
// component is shown, "prism-weather" when empty), ending with the folder
// this run would read, `data_folder` (written with '\' on Windows). One table
// of the help's parts gives both systems' texts.
std::string usage_text(const char* program_path, const std::string& data_folder, HelpSystem system = this_help_system);
