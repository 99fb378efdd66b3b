// make_images: writes the demo's 25 pictures, or a contact sheet of them.
//   make_images write <imgz dir>
//   make_images sheet <imgz dir> <out.png>
//   make_images icon <out.png> <size>      the program's icon, size x size
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "contact_sheet.h"
#include "icon.h"
#include "image_set.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
        if (write_images(argv[2])) return 0;
        std::fprintf(stderr, "make_images: cannot write into %s\n", argv[2]);
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "sheet") == 0) return write_contact_sheet(argv[2], argv[3]) ? 0 : 1;
    if (argc == 4 && std::strcmp(argv[1], "icon") == 0) {
        char* end = nullptr;
        const long size = std::strtol(argv[3], &end, 10);
        if (*end == '\0' && size >= 16 && size <= 1024 && write_icon(argv[2], int(size))) return 0;
        std::fprintf(stderr, "make_images: cannot write a %s-pixel icon to %s\n", argv[3], argv[2]);
        return 1;
    }
    std::fprintf(stderr, "usage: make_images write <imgz dir> | sheet <imgz dir> <out.png> | icon <out.png> <size>\n");
    return 2;
}
