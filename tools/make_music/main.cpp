// make_music: writes one of our modules to a file, or measures a module.
//   make_music music  <output.it>   the demo's music, then its measured report
//   make_music timing <output.it>   the timing module of the tests
//   make_music ending <output.it>   the ending module of the tests
//   make_music report <input.it>    the measured report of any module
// Run by the custom targets `music`, `timing_module` and `ending_module`.
// Exits with status 1 and a message on stderr on a wrong command line, a
// failed write or a file that cannot be read or loaded.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "make_music.h"
#include "report.h"

namespace {

// The modules make_music writes, by the command that names each.
struct module_maker {
    const char* command;
    std::vector<uint8_t> (*bytes)();
};
constexpr module_maker makers[] = {{"music", music_bytes}, {"timing", timing_bytes}, {"ending", end_module_bytes}};

int usage()
{
    std::fprintf(stderr, "usage: make_music music|timing|ending <output.it> | make_music report <input.it>\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) return usage();
    const char* command = argv[1];
    if (std::strcmp(command, "report") == 0) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const music_report report = measure_music(bytes, true, true);
        print_report(stdout, report);
        return report.loaded ? 0 : 1;
    }
    const module_maker* maker = nullptr;
    for (const module_maker& m : makers)
        if (std::strcmp(command, m.command) == 0) maker = &m;
    if (!maker) return usage();
    const bool music = maker->bytes == music_bytes;
    const std::vector<uint8_t> bytes = maker->bytes();
    if (!save_bytes(argv[2], bytes)) {
        std::fprintf(stderr, "make_music: cannot write %s\n", argv[2]);
        return 1;
    }
    if (music) print_report(stdout, measure_music(bytes, true, true));
    return 0;
}
