// png_write.cpp: RGBA pixels to a PNG file (libpng), for the offscreen
// harnesses of tests and tools (see png_write.h).
//
// Any thread; nothing shared. Failures: write_png_rgba returns false (bad
// size, unwritable path, a libpng error) and leaves no open file.
#include <png.h>

#include <cstdio>

#include "platform/png/png_write.h"

// libpng's writer with every libpng object held in plain pointers, so that a
// longjmp out of libpng skips no destructor. Returns false on any error.
static bool write_png_rows(FILE* file, int width, int height, png_bytep* rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool write_png_rgba(const char* path, int width, int height, const std::vector<uint8_t>& rgba)
{
    if (width <= 0 || height <= 0) return false;
    const size_t row = static_cast<size_t>(width) * 4;
    if (rgba.size() != row * static_cast<size_t>(height)) return false;
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        rows[static_cast<size_t>(y)] = const_cast<png_bytep>(rgba.data() + row * static_cast<size_t>(y));
    }
    FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool written = write_png_rows(file, width, height, rows.data());
    bool closed = std::fclose(file) == 0;
    return written && closed;
}
