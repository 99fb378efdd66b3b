// What DEMO_VERBOSE=1 says of the data: a music.it and an imgz/ broken in
// each way a folder can break them, laid out in a temporary folder, the music
// loaded by the audio layer itself; a folder whose data loaded says nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/audio/audio.h"
#include "platform/data/data_report.h"

namespace fs = std::filesystem;

namespace {

// The repository's data is only read or copied from; the damaged files are written in the
// temporary folder.
const fs::path source_data = fs::path(DEMO_SOURCE_DIR) / "data";

struct Folder {
    // Initialised before the constructor's body runs, which then creates the folder. The name
    // depends on the process alone, so two Folder objects alive at once would share one directory,
    // and the first destroyed would empty it for both.
    fs::path root = fs::temp_directory_path() / ("data_report_test_" + std::to_string(getpid()));
    Folder() { fs::create_directories(root); }
    ~Folder() { fs::remove_all(root); }
};

// Binary mode keeps the bytes as they are, and the unnamed stream closes the file when the
// statement ends, so it is complete before a loader opens it.
void write_bytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Returns the first count bytes of a file, or fewer if it is shorter; a file that cannot be opened
// gives an empty string.
std::string head_of(const fs::path& path, size_t count)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), std::streamsize(count));
    // A short read marks the stream as failed, but gcount still tells how many bytes arrived.
    // Without the cut, the rest of the buffer would stay as zero bytes.
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

}  // namespace

TEST(DataReport, MusicFaultNamesWhatIsWrongWithTheFile)
{
    const Folder folder;
    struct Case {
        const char* what;
        // A plain function pointer, which a lambda converts to only if it captures nothing. The
        // cases can still use source_data because it is not a local variable.
        void (*make)(const fs::path& music);
        const char* said;
    };
    const Case cases[] = {
        {"the demo's music", [](const fs::path& m) { fs::copy_file(source_data / "music.it", m); }, ""},
        {"missing", [](const fs::path&) {}, "music.it missing"},
        {"a folder", [](const fs::path& m) { fs::create_directory(m); }, "music.it unreadable (Is a directory)"},
        {"a dangling link", [](const fs::path& m) { fs::create_symlink(m.parent_path() / "gone", m); },
         "music.it missing"},
        {"empty", [](const fs::path& m) { write_bytes(m, ""); }, "music.it not a playable module"},
        {"cut at 40 kB", [](const fs::path& m) { write_bytes(m, head_of(source_data / "music.it", 40000)); },
         "music.it not a playable module"},
        {"a PNG", [](const fs::path& m) { fs::copy_file(source_data / "imgz/cloud1.png", m); },
         "music.it not a playable module"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a folder of its own, music_0, music_1 and so on, since the directory or
        // link left by one case would be in the way of the next.
        const fs::path dir = folder.root / ("music_" + std::to_string(n++));
        fs::create_directories(dir);
        const fs::path music = dir / "music.it";
        c.make(music);
        // The file must be in place before this call. The loader's own result is what music_fault
        // is given, so "not a playable module" is tested against real loading.
        const bool loaded = audio_load_music(music.c_str()) != 0;
        // An empty text means no fault, as expected for the demo's own music.
        EXPECT_EQ(music_fault(music.string(), loaded), c.said) << c.what;
    }
    // Below a file where a folder should be, the file is as good as missing.
    write_bytes(folder.root / "plain", "x");
    EXPECT_EQ(music_fault((folder.root / "plain/music.it").string(), false), "music.it missing");
}

TEST(DataReport, ImagesFaultNamesTheFolderOrCountsTheImages)
{
    const Folder folder;
    const fs::path images = folder.root / "imgz";
    // The checks share one path and run in order: nothing there yet, then a plain file, then an
    // empty folder.
    EXPECT_EQ(images_fault(images.string(), 0, 25), "imgz/ missing");
    write_bytes(images, "not a folder");
    EXPECT_EQ(images_fault(images.string(), 0, 25), "imgz/ unreadable (Not a directory)");
    // The file has to go first, because a directory cannot be created under a name that is taken.
    fs::remove(images);
    fs::create_directory(images);
    EXPECT_EQ(images_fault(images.string(), 0, 25), "25 of 25 images of imgz/ unreadable");
    // The count is the total less the loaded, 25 - 22 = 3. Both come from the arguments: the
    // folder on disk is empty throughout.
    EXPECT_EQ(images_fault(images.string(), 22, 25), "3 of 25 images of imgz/ unreadable");
    EXPECT_EQ(images_fault(images.string(), 25, 25), "");
    EXPECT_EQ(images_fault((folder.root / "nowhere").string(), 25, 25), "") << "what loaded is never reported";
}

// The arguments are the folder, the music's fault and the images' fault. Each fault brings its own
// consequence into the line, and with neither there is no line at all.
TEST(DataReport, OneLineNamingTheFolderOrNothing)
{
    EXPECT_EQ(data_report("/data", "", ""), "");
    EXPECT_EQ(data_report("/data", "music.it missing", ""),
              "prism-weather: data from /data: music.it missing, so the title plays, silent, until a quit key");
    // An empty folder name means the working directory and is written as "."
    EXPECT_EQ(data_report("", "", "imgz/ missing"),
              "prism-weather: data from .: imgz/ missing, so cards are drawn without their image");
    // With two faults the music comes first and "; " joins them under a single prefix.
    const std::string both = data_report("/d", "music.it missing", "imgz/ missing");
    EXPECT_EQ(both,
              "prism-weather: data from /d: music.it missing, so the title plays, silent, until a quit key; "
              "imgz/ missing, so cards are drawn without their image");
    // No newline may appear even at the end, so ending the line is left to the caller.
    EXPECT_EQ(both.find('\n'), std::string::npos);
}
