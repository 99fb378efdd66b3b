// The program's arguments: what each command line asks for, the options
// against DEMO_WINDOW and DEMO_MONITOR, and the texts of --help and --version.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "driver/command_line.h"

namespace {

// Builds the arguments as main receives them and hands back what the parser made of them. For
// {"--window"} the vector holds "prism-weather", "--window" and a null, so its size is 3 and the
// count passed on is 2. Only the array of pointers dies on return; the characters belong to the
// string literals of the test tables.
CommandLine parsed(std::initializer_list<const char*> arguments)
{
    std::vector<const char*> argv = {"prism-weather"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // A C program's argv ends in a null pointer that the count leaves out, hence the minus 1 in
    // the call that follows.
    argv.push_back(nullptr);
    return parse_command_line(int(argv.size()) - 1, argv.data());
}

// Gives each action a word, so a failed comparison prints "help" against "refuse" instead of two
// numbers.
const char* action_name(CommandAction action)
{
    switch (action) {
    case run_demo: return "run";
    case show_help: return "help";
    case show_version: return "version";
    case refuse_usage: return "refuse";
    }
    // Reached only by a value outside the four enumerators. The switch has no default label, so a
    // compiler that warns of unhandled enumerators can point here when an action is added.
    return "?";
}

}  // namespace

TEST(CommandLine, EachLineAsksForOneThing)
{
    struct Case {
        // An initializer_list does not own its elements. These arrays live as long as the table
        // they are written in, so a Case must not be copied to somewhere that outlives it.
        std::initializer_list<const char*> arguments;
        CommandAction action;
        bool window;
        const char* monitor;
        const char* complaint;  // a part of it, for refused lines
    };
    // The rows fix the precedence: a fault anywhere refuses the line, even beside --help; then
    // --help beats --version, and --version beats running. A repeated --monitor keeps the last
    // name, "B" after "A". A "--" ends the options, so the "--window" after it is an unexpected
    // argument.
    const Case cases[] = {
        {{}, run_demo, false, "", ""},
        {{"--window"}, run_demo, true, "", ""},
        {{"--monitor", "HDMI-1"}, run_demo, false, "HDMI-1", ""},
        {{"--monitor=1"}, run_demo, false, "1", ""},
        {{"--monitor", "A", "--window", "--monitor", "B"}, run_demo, true, "B", ""},
        {{"--monitor", "--window"}, run_demo, false, "--window", ""},  // the name is whatever follows
        {{"--"}, run_demo, false, "", ""},
        {{"--help"}, show_help, false, "", ""},
        {{"--version"}, show_version, false, "", ""},
        {{"--version", "--help"}, show_help, false, "", ""},
        {{"--window", "--version"}, show_version, true, "", ""},
        {{"--bogus"}, refuse_usage, false, "", "unknown option '--bogus'"},
        {{"-h"}, refuse_usage, false, "", "unknown option '-h'"},
        {{"--win"}, refuse_usage, false, "", "unknown option '--win'"},
        {{"--HELP"}, refuse_usage, false, "", "unknown option '--HELP'"},
        {{"music.it"}, refuse_usage, false, "", "unexpected argument 'music.it'"},
        {{"-"}, refuse_usage, false, "", "unexpected argument '-'"},
        {{""}, refuse_usage, false, "", "unexpected argument ''"},
        {{"--", "--window"}, refuse_usage, false, "", "unexpected argument '--window'"},
        {{"--monitor"}, refuse_usage, false, "", "'--monitor' needs a monitor's name"},
        {{"--monitor", ""}, refuse_usage, false, "", "not an empty one"},
        {{"--monitor="}, refuse_usage, false, "", "not an empty one"},
        {{"--window=1"}, refuse_usage, true, "", "'--window' takes no value"},
        {{"--help=all"}, refuse_usage, false, "", "'--help' takes no value"},
        {{"--help", "--bogus"}, refuse_usage, false, "", "unknown option '--bogus'"},
        {{"--bogus", "--help"}, refuse_usage, false, "", "unknown option '--bogus'"},
        {{"--version", "-display", ":1"}, refuse_usage, false, "", "unknown option '-display'"},
        {{"-x", "-y"}, refuse_usage, false, "", "unknown option '-x'"},  // the first fault is named
    };
    for (const Case& c : cases) {
        std::string shown;
        // The brackets keep an empty argument visible in a failure message: {"--monitor", ""} is
        // shown as " [--monitor] []".
        for (const char* a : c.arguments) shown += std::string(" [") + a + "]";
        const CommandLine line = parsed(c.arguments);
        EXPECT_STREQ(action_name(line.action), action_name(c.action)) << shown;
        // Checked for refused lines too: in those rows the monitor must still be empty.
        EXPECT_EQ(line.monitor, c.monitor) << shown;
        // A refused line is judged by its complaint and its window flag is not compared, so the
        // window column counts only in the other rows.
        if (c.action == refuse_usage) {
            // An empty text is found in any string, so a new refused row must give some words of
            // its complaint to test anything.
            EXPECT_NE(line.complaint.find(c.complaint), std::string::npos) << shown << ": " << line.complaint;
        } else {
            EXPECT_EQ(line.window, c.window) << shown;
            EXPECT_EQ(line.complaint, "") << shown;
        }
    }
}

// The environment fills in what the command line left unsaid.
TEST(CommandLine, OptionsWinOverTheEnvironment)
{
    struct Case {
        std::initializer_list<const char*> arguments;
        // A null pointer stands for a variable that is not set, as getenv reports it, and "" for
        // one set to nothing. The values are passed as arguments, so the test leaves the process's
        // own environment alone.
        const char* demo_window;
        const char* demo_monitor;
        bool window;
        const char* monitor;
    };
    // Of the values tried, only "1" turns the window on: "0", "yes" and "1 " with its trailing
    // space do not. "0" does not undo a --window either. The two settings are decided apart: in
    // the last row the window comes from the environment and the monitor "0" from the option.
    const Case cases[] = {
        {{}, nullptr, nullptr, false, ""},
        {{}, "1", "DP-2", true, "DP-2"},
        {{}, "0", "", false, ""},
        {{}, "yes", nullptr, false, ""},
        {{}, "1 ", nullptr, false, ""},
        {{"--window"}, "0", nullptr, true, ""},
        {{"--monitor", "B"}, nullptr, "A", false, "B"},
        {{"--monitor=0"}, "1", "1", true, "0"},
    };
    for (const Case& c : cases) {
        CommandLine line = parsed(c.arguments);
        // Must come after the parsing, because it completes a CommandLine that already holds what
        // the options said.
        add_environment(line, c.demo_window, c.demo_monitor);
        // A std::string cannot be built from a null pointer, so an unset variable is replaced by a
        // word, which also tells it from an empty one.
        const std::string shown = std::string("DEMO_WINDOW=") + (c.demo_window ? c.demo_window : "(unset)") +
            " DEMO_MONITOR=" + (c.demo_monitor ? c.demo_monitor : "(unset)");
        EXPECT_EQ(line.window, c.window) << shown;
        EXPECT_EQ(line.monitor, c.monitor) << shown;
    }
}

TEST(CommandLine, HelpNamesTheOptionsTheEnvironmentAndTheDataFolder)
{
    const std::string help = usage_text("/usr/games/prism-weather", "/usr/share/prism-weather");
    // Searching backwards from position 0 can match only at position 0, so this asks whether the
    // text starts with these words.
    EXPECT_EQ(help.rfind("Usage: prism-weather [--window] [--monitor NAME]\n", 0), 0u) << help;
    for (const char* named : {"--window", "--monitor NAME", "--help", "--version", "DEMO_DATA", "DEMO_WINDOW",
                              "DEMO_MONITOR", "DEMO_VERBOSE", "DEMO_TRUST_GAME_MODE", "DEMO_DRAW_ALL", "VIEWING_GAMMA",
                              "DEMO_TEST_STALL_SECONDS", "DISPLAY", "SDL_AUDIODRIVER", "working directory",
                              "share/prism-weather", "\nThis run reads: /usr/share/prism-weather\n"})
        EXPECT_NE(help.find(named), std::string::npos) << named;
    // Measures each line without its newline: in "ab\ncd\n" the newlines are at 2 and 5, start
    // goes 0, 3, 6, and both lengths are 2. Text after the last newline would go unmeasured, so
    // the check for a final newline below completes this one.
    size_t start = 0;
    for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << help.substr(start, end - start);
    EXPECT_EQ(help.back(), '\n');

    EXPECT_EQ(usage_text("build/demo", ".").rfind("Usage: demo ", 0), 0u);
    EXPECT_EQ(usage_text("", ".").rfind("Usage: prism-weather ", 0), 0u);
    EXPECT_EQ(usage_text(nullptr, ".").rfind("Usage: prism-weather ", 0), 0u);
    EXPECT_EQ(usage_text("C:\\games\\prism-weather.exe", ".").rfind("Usage: prism-weather.exe ", 0), 0u);
}

// Each system's help from the one table: the same options and variables, the
// words of its own system only, no line over 80 columns.
TEST(CommandLine, HelpSpeaksOfItsOwnSystem)
{
    struct Case {
        HelpSystem system;
        const char* folder;
        std::vector<std::string> said;
        // Words that would betray the other system's help. The search minds case, so "Windows" is
        // not found in --window or DEMO_WINDOW.
        std::vector<std::string> unsaid;
    };
    const std::vector<std::string> both = {"--window",        "--monitor NAME",   "--help",
                                           "--version",       "DEMO_DATA",        "DEMO_WINDOW",
                                           "DEMO_MONITOR",    "DEMO_VERBOSE",     "DEMO_TRUST_GAME_MODE",
                                           "DEMO_DRAW_ALL",   "VIEWING_GAMMA",    "DEMO_TEST_STALL_SECONDS",
                                           "SDL_AUDIODRIVER", "working directory"};
    // The Windows row bans "DISPLAY=" and "DISPLAY " rather than the bare word, which is part of
    // the monitor name \\.\DISPLAY2 it requires. Its folder goes in with forward slashes and must
    // come out with backslashes, so "C:/" is banned as well.
    const Case cases[] = {
        {help_linux,
         "/usr/share/prism-weather",
         {"RandR", "xrandr --listmonitors", "DISPLAY", "alsa", "share/prism-weather", "imgz/",
          "\nThis run reads: /usr/share/prism-weather\n"},
         {"Windows", "wasapi", "Explorer", "message box", "\\"}},
        {help_windows,
         "C:/Games/Prism Weather",
         {"Windows", "\\\\.\\DISPLAY2", "wasapi", "imgz\\", "the program's own folder",
          "\nThis run reads: C:\\Games\\Prism Weather\n"},
         {"RandR", "xrandr", "DISPLAY=", "DISPLAY ", "X server", "X error", "alsa", "pulseaudio", "pipewire",
          "share/prism-weather", "<prefix>", "imgz/", "C:/"}},
    };
    for (const Case& c : cases) {
        // The system is passed explicitly, so both texts are checked whichever system the tests
        // run on.
        const std::string help = usage_text("prism-weather.exe", c.folder, c.system);
        EXPECT_EQ(help.rfind("Usage: prism-weather.exe [--window] [--monitor NAME]\n", 0), 0u) << help;
        for (const std::string& word : both) EXPECT_NE(help.find(word), std::string::npos) << c.system << " " << word;
        for (const std::string& word : c.said) EXPECT_NE(help.find(word), std::string::npos) << c.system << " " << word;
        for (const std::string& word : c.unsaid)
            EXPECT_EQ(help.find(word), std::string::npos) << c.system << " " << word << "\n" << help;
        size_t start = 0;
        for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 80u) << c.system << " " << help.substr(start, end - start);
    }
}

// The number is written out here, so this line has to change together with the project's version.
TEST(CommandLine, VersionIsTheProjectsVersion) { EXPECT_EQ(version_text(), "prism-weather 1.0.0\n"); }
