// make_images: writes the demo's 25 pictures, or a contact sheet of them.
//   make_images write <imgz dir>
//   make_images sheet <imgz dir> <out.png>
#include <cstdio>
#include <cstring>

#include "contact_sheet.h"
#include "image_set.h"

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "write") == 0) {
        if (write_images(argv[2])) return 0;
        std::fprintf(stderr, "make_images: cannot write into %s\n", argv[2]);
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "sheet") == 0) return write_contact_sheet(argv[2], argv[3]) ? 0 : 1;
    std::fprintf(stderr, "usage: make_images write <imgz dir> | sheet <imgz dir> <out.png>\n");
    return 2;
}
