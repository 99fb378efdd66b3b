// fuzz_png_texture.cpp: libFuzzer target for the PNG loader.
//
// Each input is written to a file in a private temporary folder and loaded by
// png_load_texture, in one of the three alpha modes the demo uses (chosen by
// the input's size), into an offscreen OpenGL context opened once. libpng
// refuses a chunk whose checksum is wrong, and nearly every mutation breaks
// one; so an input that is laid out in chunks is loaded a second time with its
// checksums made right, which lets the mutations reach the decoding. A
// texture that loads is deleted again. VIEWING_GAMMA is set so that the gamma
// path runs too.
// Build: DEMO_SANITIZE=fuzz (docs/testing.md, "Hardening").
#include <GL/gl.h>
#include <stdlib.h>
#include <unistd.h>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/offscreen/offscreen.h"
#include "platform/png/png_texture.h"

namespace {

std::string input_path;

void write_input(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(input_path.c_str(), "wb");
    if (!file) abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
    if (std::fclose(file) != 0) abort();
}

uint32_t read_be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// The input with the CRC of every chunk recomputed; false when the input is
// not a signature followed by whole chunks, or its checksums are all right.
bool fix_checksums(const uint8_t* data, size_t size, std::vector<uint8_t>& fixed)
{
    if (size < 8) return false;
    fixed.assign(data, data + size);
    bool changed = false;
    size_t at = 8;
    while (at + 12 <= size) {
        const uint32_t length = read_be32(&fixed[at]);
        if (length > size - at - 12) return false;
        const uint8_t* body = &fixed[at + 4];  // type and data
        const uint32_t crc = uint32_t(crc32(0, body, 4 + length));
        uint8_t* stored = &fixed[at + 8 + length];
        if (read_be32(stored) != crc) {
            stored[0] = uint8_t(crc >> 24), stored[1] = uint8_t(crc >> 16);
            stored[2] = uint8_t(crc >> 8), stored[3] = uint8_t(crc);
            changed = true;
        }
        at += 12 + length;
    }
    return changed && at == size;
}

void load(const uint8_t* data, size_t size, int mode)
{
    write_input(data, size);
    GLuint name = png_load_texture(input_path.c_str(), mode, GL_REPEAT, GL_LINEAR, GL_LINEAR);
    if (name != 0) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &name);
    }
    unlink(input_path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/tmp/fuzz_png_XXXXXX";
    if (!mkdtemp(folder)) abort();
    input_path = std::string(folder) + "/input.png";
    setenv("VIEWING_GAMMA", "2.2", 1);
    if (!offscreen_open(64, 64)) {
        std::fprintf(stderr, "fuzz_png_texture: no offscreen OpenGL context\n");
        abort();
    }
    png_set_stencil_colour(0, 0, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int modes[] = {png_solid, png_stencil, png_blend3};
    const int mode = modes[size % 3];
    load(data, size, mode);
    std::vector<uint8_t> fixed;
    if (fix_checksums(data, size, fixed)) load(fixed.data(), fixed.size(), mode);
    return 0;
}
