// The module that jumps and loops (tests/support/jumping_module.h) for the
// page's tests: jumping_module FILE.it writes it and prints, on one line of
// JSON, what the desktop's timeline gives on it: the rows played in play
// order ({"rows": [[order, row], ...]}) and the scenes shown ("scenes").
// Exit status 1 when the file cannot be written.
#include <cstdio>

#include "jumping_module.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: jumping_module FILE.it\n");
        return 2;
    }
    if (!save_bytes(argv[1], write_it(jumping_module()))) {
        std::fprintf(stderr, "jumping_module: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("{\"rows\": [");
    const char* comma = "";
    for (const uint32_t row : jumping_module_rows()) {
        std::printf("%s[%u, %u]", comma, position_order(row), position_row(row));
        comma = ", ";
    }
    std::printf("], \"scenes\": [");
    comma = "";
    for (const int32_t scene : jumping_module_scenes()) {
        std::printf("%s%d", comma, scene);
        comma = ", ";
    }
    std::printf("]}\n");
    return 0;
}
