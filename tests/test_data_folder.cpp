// Where the data is read from: DEMO_DATA outright, else a working directory
// holding music.it or imgz/ (even one of the two), else the program's own
// folder: the repository's data/ for a program in the build directory, the
// prefix's share/prism-weather for any other. Laid out in a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/data/data_folder.h"

namespace fs = std::filesystem;

namespace {

// Builds the whole tree on construction and deletes it on destruction, so the files are gone even
// when a check fails.
struct Layout {
    fs::path root;
    Layout()
    {
        // The process id keeps two test runs at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("data_folder_test_" + std::to_string(getpid()));
        // A run that was killed never reached its destructor, and its remains could carry the same
        // process id.
        fs::remove_all(root);
        for (const char* d : {"build", "source/data/imgz", "prefix/bin", "prefix/share/prism-weather", "copied/bin",
                              "work/empty", "work/music_only", "work/images_only/imgz", "work/both/imgz", "named"})
            fs::create_directories(root / d);
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before anything looks for it.
        std::ofstream(root / "work/music_only/music.it") << "module";
        std::ofstream(root / "work/both/music.it") << "module";
        // A second path to the same folder. It differs from root/build as text, so the case that
        // uses it passes only if the link is resolved before the program's folder is compared.
        fs::create_directory_symlink(root / "build", root / "build_link");
    }
    // Deletes build_link as a link, without following it.
    ~Layout() { fs::remove_all(root); }
    std::string at(const char* relative) const { return (root / relative).string(); }
};

}  // namespace

TEST(DataFolder, ChosenInOrderOfPrecedence)
{
    const Layout l;
    // Kept in a variable because the cases hold only its c_str(); a temporary string would leave
    // them a dangling pointer.
    const std::string named = l.at("named");
    struct Case {
        const char* what;
        const char* named;
        std::string working, program, build_programs, expected;
    };
    // The last row shows the final fallback: with no path to the program, the working directory is
    // chosen although it holds no data.
    const Case cases[] = {
        {"DEMO_DATA over a working directory with data", named.c_str(), l.at("work/both"), l.at("build/demo"),
         l.at("build"), named},
        {"DEMO_DATA even when it holds nothing", named.c_str(), l.at("work/empty"), l.at("prefix/bin/prism-weather"),
         l.at("build"), named},
        {"empty DEMO_DATA is unset", "", l.at("work/both"), l.at("build/demo"), l.at("build"), l.at("work/both")},
        {"working directory with music.it alone", nullptr, l.at("work/music_only"), l.at("build/demo"), l.at("build"),
         l.at("work/music_only")},
        {"working directory with imgz/ alone", nullptr, l.at("work/images_only"), l.at("prefix/bin/prism-weather"),
         l.at("build"), l.at("work/images_only")},
        {"build tree program", nullptr, l.at("work/empty"), l.at("build/demo"), l.at("build"), l.at("source/data")},
        {"build directory recorded through a link", nullptr, l.at("work/empty"), l.at("build/demo"), l.at("build_link"),
         l.at("source/data")},
        {"installed program", nullptr, l.at("work/empty"), l.at("prefix/bin/prism-weather"), l.at("build"),
         l.at("prefix/share/prism-weather")},
        {"installed program, no build recorded", nullptr, l.at("work/empty"), l.at("prefix/bin/prism-weather"), "",
         l.at("prefix/share/prism-weather")},
        {"a copy outside the build directory", nullptr, l.at("work/empty"), l.at("copied/bin/demo"), l.at("build"),
         l.at("copied/share/prism-weather")},
        {"program's path unknown", nullptr, l.at("work/empty"), "", l.at("build"), l.at("work/empty")},
    };
    for (const Case& c : cases) {
        // Filled by position, so the order matters. The last two values are the same for every
        // case: the source tree's data, and the way from a program's folder to its installed data.
        DataPlaces places{c.named,          c.working,           c.program,
                          c.build_programs, l.at("source/data"), "../share/prism-weather"};
        const std::string chosen = choose_data_folder(places);
        // The installed folder is reached from the program's folder; compare
        // the folders themselves.
        std::error_code error;
        // Resolves links and ".." and accepts a path whose end does not exist, as with
        // copied/share/prism-weather, which the layout never creates. On an error it yields an
        // empty path, so the comparison fails instead of throwing.
        const fs::path got = fs::weakly_canonical(chosen, error);
        EXPECT_EQ(got, fs::weakly_canonical(c.expected)) << c.what << ": chose " << chosen;
    }
}

TEST(DataFolder, FilesAreNamedInsideTheChosenFolder)
{
    data_folder = "";
    // With no folder chosen the name stays relative to the working directory; a slash put in front
    // would make it an absolute path.
    EXPECT_EQ(data_file("imgz/title.png"), "imgz/title.png");
    data_folder = "/opt/demo data";
    EXPECT_EQ(data_file("music.it"), "/opt/demo data/music.it");
    // data_folder is a global, so it is emptied again for tests that run later in the same
    // process.
    data_folder = "";
}
