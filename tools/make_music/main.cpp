// make_music: writes one of our modules to a file.
//   make_music music  <output.it>   the demo's music
//   make_music timing <output.it>   the timing module of the tests
// Run by the custom targets `music` and `timing_module`. Exits with status 1
// and a message on stderr on a wrong command line or a failed write.
#include <cstdio>
#include <cstring>

#include "make_music.h"

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "music") != 0 && std::strcmp(argv[1], "timing") != 0)) {
        std::fprintf(stderr, "usage: make_music music|timing <output.it>\n");
        return 1;
    }
    const bool music = std::strcmp(argv[1], "music") == 0;
    const std::vector<uint8_t> bytes = music ? music_bytes() : timing_bytes();
    if (!save_bytes(argv[2], bytes)) {
        std::fprintf(stderr, "make_music: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
