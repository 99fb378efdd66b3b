// png_write.h: RGBA pixels to a PNG file, for the offscreen harnesses of
// tests and tools (pictures read back with offscreen.h, frames captured).
//
// Any thread; nothing shared. write_png_rgba writes 8-bit RGBA, top row
// first, and returns false (bad size, unwritable path, a libpng error) with
// no file left open.
#pragma once

#include <cstdint>
#include <vector>

bool write_png_rgba(const char* path, int width, int height, const std::vector<uint8_t>& rgba);
