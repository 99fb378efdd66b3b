// The PNG loader: small PNG files written by the test itself (every colour
// type, 16-bit, 4-bit, interlaced, not a power of two) loaded in each alpha
// mode and read back from OpenGL; the gamma rule; and bad files, which must
// give 0 silently, without a large allocation and without leaking.
#include "platform/offscreen/offscreen.h"
#include "platform/png/png_texture.h"
#include "state/textures.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Every malloc of the test process goes through here, so a test can see the
// largest single allocation made while it watches. Under AddressSanitizer,
// which owns malloc itself, the allocation checks are left to it.
#if defined(__SANITIZE_ADDRESS__)
#define WATCH_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WATCH_ALLOCATIONS 0
#endif
#endif
#ifndef WATCH_ALLOCATIONS
#define WATCH_ALLOCATIONS 1
#endif
static std::atomic<bool> watching_allocations{false};
static std::atomic<size_t> largest_allocation{0};
#if WATCH_ALLOCATIONS
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size)
{
    if (watching_allocations.load(std::memory_order_relaxed)) {
        size_t seen = largest_allocation.load(std::memory_order_relaxed);
        while (size > seen && !largest_allocation.compare_exchange_weak(seen, size)) {}
    }
    return __libc_malloc(size);
}
#endif

namespace {

std::string fixture_path(const std::string& name) { return std::string(DEMO_BINARY_DIR) + "/png_fixture_" + name; }

struct Image {
    int width, height, bit_depth, colour_type;
    bool interlaced;
    std::vector<unsigned> samples;  // channel values of every pixel, row by row
    std::vector<png_color> palette;
    std::vector<png_byte> transparency;
    double gamma;  // 0: no gAMA chunk
};

int channels_of(int colour_type)
{
    switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette index
    }
}

bool write_rows(FILE* file, const Image& image, png_bytepp rows)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height),
                 image.bit_depth, image.colour_type, image.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!image.palette.empty()) {
        png_set_PLTE(png, info, image.palette.data(), static_cast<int>(image.palette.size()));
    }
    if (!image.transparency.empty()) {
        png_set_tRNS(png, info, image.transparency.data(), static_cast<int>(image.transparency.size()), nullptr);
    }
    if (image.gamma > 0) png_set_gAMA(png, info, image.gamma);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Writes the image as a PNG file and returns its path.
std::string write_fixture(const std::string& name, const Image& image)
{
    const int channels = channels_of(image.colour_type);
    const size_t row_bytes = (static_cast<size_t>(image.width) * channels * image.bit_depth + 7) / 8;
    std::vector<png_byte> bytes(row_bytes * image.height, 0);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        rows[static_cast<size_t>(y)] = bytes.data() + row_bytes * y;
        for (int i = 0; i < image.width * channels; ++i) {
            unsigned value = image.samples[static_cast<size_t>(y) * image.width * channels + i];
            png_bytep row = rows[static_cast<size_t>(y)];
            if (image.bit_depth == 16) {
                row[i * 2] = static_cast<png_byte>(value >> 8);
                row[i * 2 + 1] = static_cast<png_byte>(value & 255);
            } else if (image.bit_depth == 8) {
                row[i] = static_cast<png_byte>(value);
            } else {  // 4 bits, high nibble first
                row[i / 2] |= static_cast<png_byte>(value << (i % 2 == 0 ? 4 : 0));
            }
        }
    }
    std::string path = fixture_path(name + ".png");
    FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_NE(file, nullptr) << path;
    if (!file) return path;
    EXPECT_TRUE(write_rows(file, image, rows.data())) << path;
    std::fclose(file);
    return path;
}

void write_bytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

std::vector<unsigned char> read_bytes(const std::string& path)
{
    std::vector<unsigned char> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return bytes;
    int c;
    while ((c = std::fgetc(file)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    return bytes;
}

struct Texture {
    int width = 0, height = 0, alpha_bits = 0;
    std::vector<unsigned char> rgba;
};

// The bound texture's level 0, read back as RGBA.
Texture read_bound_texture()
{
    Texture t;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &t.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &t.height);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &t.alpha_bits);
    t.rgba.resize(static_cast<size_t>(t.width) * t.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, t.rgba.data());
    return t;
}

class PngTexture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(offscreen_open(64, 64));
        unsetenv("VIEWING_GAMMA");
        png_set_stencil_colour(0, 0, 0);
    }
    void TearDown() override
    {
        unsetenv("VIEWING_GAMMA");
        png_set_stencil_colour(0, 0, 0);
        offscreen_close();
    }
};

// Four pixels, 2 x 2: exact black, one unit off black, a colour and white.
const std::vector<unsigned> four_rgb = {0, 0, 0, 1, 0, 0, 30, 60, 90, 255, 255, 255};

struct LoadCase {
    const char* name;
    Image image;
    std::vector<unsigned> texels;  // expected RGB of the texture, row by row
};

std::vector<LoadCase> load_cases()
{
    std::vector<unsigned> interlaced, interlaced_texels;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            for (unsigned v : {unsigned(x * 30 + 5), unsigned(y * 30), unsigned((x + y) * 10)}) {
                interlaced.push_back(v);
                interlaced_texels.push_back(v);
            }
        }
    }
    return {
        {"rgb", {2, 2, 8, PNG_COLOR_TYPE_RGB, false, four_rgb, {}, {}, 0}, four_rgb},
        {"rgba, own alpha ignored",
         {2,
          2,
          8,
          PNG_COLOR_TYPE_RGB_ALPHA,
          false,
          {0, 0, 0, 255, 1, 0, 0, 0, 30, 60, 90, 17, 255, 255, 255, 128},
          {},
          {},
          0},
         four_rgb},
        {"grey",
         {2, 2, 8, PNG_COLOR_TYPE_GRAY, false, {0, 1, 128, 255}, {}, {}, 0},
         {0, 0, 0, 1, 1, 1, 128, 128, 128, 255, 255, 255}},
        {"grey 4-bit",
         {2, 2, 4, PNG_COLOR_TYPE_GRAY, false, {0, 1, 8, 15}, {}, {}, 0},
         {0, 0, 0, 17, 17, 17, 136, 136, 136, 255, 255, 255}},
        {"grey and alpha, own alpha ignored",
         {2, 2, 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, {0, 255, 1, 0, 128, 77, 255, 0}, {}, {}, 0},
         {0, 0, 0, 1, 1, 1, 128, 128, 128, 255, 255, 255}},
        {"palette with transparency ignored",
         {2,
          2,
          8,
          PNG_COLOR_TYPE_PALETTE,
          false,
          {0, 1, 2, 3},
          {{0, 0, 0}, {0, 0, 1}, {30, 60, 90}, {255, 255, 255}},
          {255, 0, 128},
          0},
         {0, 0, 0, 0, 0, 1, 30, 60, 90, 255, 255, 255}},
        {"16-bit keeps the high byte",
         {2,
          2,
          16,
          PNG_COLOR_TYPE_RGB,
          false,
          {0, 0, 0, 0x01ff, 0, 0, 0x1eff, 0x3c80, 0x5aff, 0xffff, 0xffff, 0xffff},
          {},
          {},
          0},
         four_rgb},
        {"interlaced", {8, 8, 8, PNG_COLOR_TYPE_RGB, true, interlaced, {}, {}, 0}, interlaced_texels},
    };
}

TEST_F(PngTexture, EveryColourTypeInEveryAlphaMode)
{
    struct Mode {
        int mode;
        GLint wrap, min_filter, mag_filter;
    };
    const Mode modes[] = {{png_solid, GL_CLAMP, GL_NEAREST, GL_LINEAR},
                          {png_stencil, GL_REPEAT, GL_LINEAR, GL_LINEAR},
                          {png_blend3, GL_REPEAT, GL_LINEAR, GL_NEAREST}};
    for (const LoadCase& c : load_cases()) {
        std::string path = write_fixture(c.name, c.image);
        for (const Mode& m : modes) {
            std::string where = std::string(c.name) + ", mode " + std::to_string(m.mode);
            GLuint name = png_load_texture(path.c_str(), m.mode, m.wrap, m.min_filter, m.mag_filter);
            ASSERT_NE(name, 0u) << where;
            GLint bound = 0, wrap_s = 0, wrap_t = 0, min_filter = 0, mag_filter = 0, level1 = -1;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ(static_cast<GLuint>(bound), name) << where;
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
            glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
            EXPECT_EQ(wrap_s, m.wrap) << where;
            EXPECT_EQ(wrap_t, m.wrap) << where;
            EXPECT_EQ(min_filter, m.min_filter) << where;
            EXPECT_EQ(mag_filter, m.mag_filter) << where;
            EXPECT_EQ(level1, 0) << where << ": no mipmap level";

            Texture t = read_bound_texture();
            ASSERT_EQ(t.width, c.image.width) << where;
            ASSERT_EQ(t.height, c.image.height) << where;
            EXPECT_EQ(t.alpha_bits == 0, m.mode == png_solid) << where;
            for (size_t i = 0; i < c.texels.size() / 3; ++i) {
                unsigned r = c.texels[i * 3], g = c.texels[i * 3 + 1], b = c.texels[i * 3 + 2];
                unsigned alpha = 255;
                if (m.mode == png_stencil) alpha = (r == 0 && g == 0 && b == 0) ? 0 : 255;
                if (m.mode == png_blend3) alpha = (r + g + b) / 3;
                EXPECT_EQ(t.rgba[i * 4], r) << where << ", texel " << i;
                EXPECT_EQ(t.rgba[i * 4 + 1], g) << where << ", texel " << i;
                EXPECT_EQ(t.rgba[i * 4 + 2], b) << where << ", texel " << i;
                EXPECT_EQ(t.rgba[i * 4 + 3], alpha) << where << ", texel " << i;
            }
            glDeleteTextures(1, &name);
        }
    }
}

TEST_F(PngTexture, AlphaOfTheTwoByTwoPixels)
{
    // The rules spelled out on the four pixels: black, (1, 0, 0), (30, 60, 90), white.
    std::string path = write_fixture("alpha", {2, 2, 8, PNG_COLOR_TYPE_RGB, false, four_rgb, {}, {}, 0});
    struct Case {
        int mode;
        unsigned char alpha[4];
    };
    const Case cases[] = {
        {png_stencil, {0, 255, 255, 255}}, {png_blend3, {0, 0, 60, 255}}, {png_solid, {255, 255, 255, 255}}};
    for (const Case& c : cases) {
        ASSERT_NE(png_load_texture(path.c_str(), c.mode, GL_REPEAT, GL_LINEAR, GL_LINEAR), 0u);
        Texture t = read_bound_texture();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(t.rgba[i * 4 + 3], c.alpha[i]) << c.mode << " " << i;
    }
    // Another stencil colour: now (30, 60, 90) drops out and black stays.
    png_set_stencil_colour(30, 60, 90);
    ASSERT_NE(png_load_texture(path.c_str(), png_stencil, GL_REPEAT, GL_LINEAR, GL_LINEAR), 0u);
    Texture t = read_bound_texture();
    const unsigned char expected[4] = {255, 255, 0, 255};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.rgba[i * 4 + 3], expected[i]) << i;
}

TEST_F(PngTexture, SidesScaledUpToPowersOfTwoWithoutFlipping)
{
    // 3 x 5: the left column exact black, the rest brightening row by row.
    std::vector<unsigned> samples;
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 3; ++x) {
            unsigned v = x == 0 ? 0 : static_cast<unsigned>(40 + y * 50);
            samples.insert(samples.end(), {v, v, x == 0 ? 0u : 100u});
        }
    }
    std::string path = write_fixture("npot", {3, 5, 8, PNG_COLOR_TYPE_RGB, false, samples, {}, {}, 0});
    ASSERT_NE(png_load_texture(path.c_str(), png_stencil, GL_REPEAT, GL_LINEAR, GL_LINEAR), 0u);
    Texture t = read_bound_texture();
    ASSERT_EQ(t.width, 4);
    ASSERT_EQ(t.height, 8);
    auto texel = [&](int x, int y) { return &t.rgba[(static_cast<size_t>(y) * 4 + x) * 4]; };
    // Corners keep the corner pixels; the first file row is the first texture row.
    EXPECT_EQ(texel(3, 0)[0], 40);
    EXPECT_EQ(texel(3, 7)[0], 240);
    EXPECT_EQ(texel(0, 0)[0], 0);
    EXPECT_EQ(texel(0, 7)[0], 0);
    for (int y = 0; y < 8; ++y) {
        // The black column stays exact black, so stays transparent; the rest is opaque.
        EXPECT_EQ(texel(0, y)[3], 0) << y;
        for (int x = 1; x < 4; ++x) EXPECT_EQ(texel(x, y)[3], 255) << x << "," << y;
        // Brightness grows down the rows, between the first and last rows' values.
        if (y > 0) {
            EXPECT_GE(texel(3, y)[0], texel(3, y - 1)[0]) << y;
        }
        EXPECT_EQ(texel(3, y)[2], 100) << y;
    }
}

TEST_F(PngTexture, GammaOnlyWithViewingGammaAndAFileGamma)
{
    const Image with_gamma{2, 2, 8, PNG_COLOR_TYPE_GRAY, false, {0, 1, 128, 255}, {}, {}, 0.5};
    Image without_gamma = with_gamma;
    without_gamma.gamma = 0;
    std::string gamma_path = write_fixture("gamma", with_gamma);
    std::string plain_path = write_fixture("no_gamma", without_gamma);
    struct Case {
        const char* viewing;
        bool file_gamma;
        unsigned char grey[4];
    };
    const unsigned char unchanged[4] = {0, 1, 128, 255};
    // With a file gamma of 0.5 and VIEWING_GAMMA 1, samples go to the power 2.
    const Case cases[] = {
        {nullptr, true, {0, 1, 128, 255}}, {"1", true, {0, 0, 64, 255}},    {"2", true, {0, 1, 128, 255}},
        {"1", false, {0, 1, 128, 255}},    {"abc", true, {0, 1, 128, 255}}, {"-1", true, {0, 1, 128, 255}},
        {"0", true, {0, 1, 128, 255}},     {"inf", true, {0, 1, 128, 255}}, {"nan", true, {0, 1, 128, 255}},
        {"", true, {0, 1, 128, 255}},      {"1x", true, {0, 1, 128, 255}},
    };
    for (const Case& c : cases) {
        if (c.viewing)
            setenv("VIEWING_GAMMA", c.viewing, 1);
        else
            unsetenv("VIEWING_GAMMA");
        std::string where =
            std::string(c.viewing ? c.viewing : "(unset)") + (c.file_gamma ? ", file gamma 0.5" : ", no file gamma");
        const std::string& path = c.file_gamma ? gamma_path : plain_path;
        ASSERT_NE(png_load_texture(path.c_str(), png_stencil, GL_REPEAT, GL_LINEAR, GL_LINEAR), 0u) << where;
        Texture t = read_bound_texture();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(t.rgba[i * 4], c.grey[i]) << where << ", pixel " << i;
            EXPECT_EQ(t.rgba[i * 4 + 2], c.grey[i]) << where << ", pixel " << i;
            // Alpha follows the file's values, whatever the gamma does to colour.
            EXPECT_EQ(t.rgba[i * 4 + 3], unchanged[i] == 0 ? 0 : 255) << where << ", pixel " << i;
        }
    }
}

uint32_t crc32_of(const unsigned char* data, size_t size)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(v >> shift));
}

// A PNG signature and IHDR chunk claiming width x height RGBA, then a few
// bytes of IDAT and IEND: a header promising far more than the file holds.
std::vector<unsigned char> huge_header(uint32_t width, uint32_t height)
{
    std::vector<unsigned char> out = {137, 80, 78, 71, 13, 10, 26, 10};
    auto chunk = [&](const char* type, const std::vector<unsigned char>& body) {
        put32(out, static_cast<uint32_t>(body.size()));
        size_t start = out.size();
        out.insert(out.end(), type, type + 4);
        out.insert(out.end(), body.begin(), body.end());
        put32(out, crc32_of(&out[start], out.size() - start));
    };
    std::vector<unsigned char> ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", ihdr);
    chunk("IDAT", {0x78, 0x9c, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01});
    chunk("IEND", {});
    return out;
}

TEST_F(PngTexture, BadFilesGiveZeroSilentlyWithoutLargeAllocationsOrLeaks)
{
    GLint max_size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
    ASSERT_GT(max_size, 0);

    std::string good = write_fixture("good", {2, 2, 8, PNG_COLOR_TYPE_RGB, false, four_rgb, {}, {}, 0});
    std::vector<unsigned char> good_bytes = read_bytes(good);
    ASSERT_GT(good_bytes.size(), 40u);
    std::vector<unsigned char> corrupt = good_bytes;
    corrupt[corrupt.size() - 20] ^= 0x5a;  // inside the image data: its checksum fails
    std::vector<unsigned char> truncated(good_bytes.begin(), good_bytes.begin() + good_bytes.size() / 2);
    std::vector<unsigned char> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g', '\n'};

    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool directory;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"not a png", text, false},
        {"truncated", truncated, false},
        {"corrupt", corrupt, false},
        {"wider than the largest texture", huge_header(static_cast<uint32_t>(max_size) + 1, 1), false},
        {"taller than the largest texture", huge_header(1, static_cast<uint32_t>(max_size) * 2), false},
        {"largest texture, tiny file", huge_header(static_cast<uint32_t>(max_size), static_cast<uint32_t>(max_size)),
         false},
        {"past libpng's own limits", huge_header(0x7fffffffu, 0x7fffffffu), false},
        {"directory", {}, true},
        {"missing", {}, false},
    };
    for (const Case& c : cases) {
        std::string path = fixture_path(std::string("bad_") + std::to_string(&c - cases) + ".png");
        std::remove(path.c_str());
        rmdir(path.c_str());
        if (c.directory)
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        else if (std::string(c.name) != "missing")
            write_bytes(path, c.bytes);

        glBindTexture(GL_TEXTURE_2D, 0);
        ::testing::internal::CaptureStderr();
        ::testing::internal::CaptureStdout();
        largest_allocation = 0;
        struct mallinfo2 before = mallinfo2();
        watching_allocations = true;
        GLuint name = 0;
        for (int i = 0; i < 20 && name == 0; ++i) {
            name = png_load_texture(path.c_str(), png_stencil, GL_REPEAT, GL_LINEAR, GL_LINEAR);
        }
        watching_allocations = false;
        struct mallinfo2 after = mallinfo2();
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string err = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(name, 0u) << c.name;
        GLint bound = -1;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(bound, 0) << c.name;
        EXPECT_EQ(out + err, "") << c.name;
        if (WATCH_ALLOCATIONS) {
            EXPECT_LT(largest_allocation.load(), size_t{4} << 20) << c.name;
            EXPECT_LT(static_cast<long>(after.uordblks + after.hblkhd) -
                          static_cast<long>(before.uordblks + before.hblkhd),
                      16 * 1024)
                << c.name << ": memory kept after 20 failed loads";
        }
        if (c.directory)
            rmdir(path.c_str());
        else
            std::remove(path.c_str());
    }
    // And the intact file loads, which is what makes the cases above bad.
    EXPECT_NE(png_load_texture(good.c_str(), png_stencil, GL_REPEAT, GL_LINEAR, GL_LINEAR), 0u);
}

TEST_F(PngTexture, TextureSetFromImgzWithEachImagesModes)
{
    // Each image a 1 x 1 pixel of its own red value, so every id can be traced
    // to its file; the alpha mode shows in the alpha channel, the wrap mode in
    // the texture parameters.
    struct Entry {
        const char* word;
        GLuint* id;
        int mode;
        GLint wrap;
    };
    const Entry set[] = {
        {"cloud1", &tex_cloud1, png_solid, GL_REPEAT},
        {"title", &tex_title, png_stencil, GL_REPEAT},
        {"title_light", &tex_title_light, png_stencil, GL_REPEAT},
        {"circle", &tex_circle, png_stencil, GL_REPEAT},
        {"ramka", &tex_ramka, png_stencil, GL_REPEAT},
        {"greet1", &tex_greet1, png_stencil, GL_REPEAT},
        {"greet2", &tex_greet2, png_stencil, GL_REPEAT},
        {"greet3", &tex_greet3, png_stencil, GL_REPEAT},
        {"greet4", &tex_greet4, png_stencil, GL_REPEAT},
        {"greet5", &tex_greet5, png_stencil, GL_REPEAT},
        {"greet6", &tex_greet6, png_stencil, GL_REPEAT},
        {"greet7", &tex_greet7, png_stencil, GL_REPEAT},
        {"cameo", &tex_cameo, png_stencil, GL_REPEAT},
        {"dmove", &tex_dmove, png_stencil, GL_REPEAT},
        {"chaos", &tex_chaos, png_stencil, GL_REPEAT},
        {"m4", &tex_m4, png_solid, GL_CLAMP},
        {"notice", &tex_notice, png_stencil, GL_REPEAT},
        {"thebeauty", &tex_thebeauty, png_stencil, GL_REPEAT},
        {"startmove", &tex_startmove, png_stencil, GL_REPEAT},
        {"veryslow", &tex_veryslow, png_stencil, GL_REPEAT},
        {"welove", &tex_welove, png_stencil, GL_REPEAT},
        {"sigil", &tex_sigil, png_stencil, GL_REPEAT},
        {"japan", &tex_japan, png_solid, GL_REPEAT},
        {"blob", &tex_blob, png_blend3, GL_REPEAT},
        {"village", &tex_village, png_stencil, GL_REPEAT},
    };
    char previous_dir[4096];
    ASSERT_NE(getcwd(previous_dir, sizeof previous_dir), nullptr);
    std::string dir = fixture_path("set");
    mkdir(dir.c_str(), 0755);
    ASSERT_EQ(chdir(dir.c_str()), 0);

    // No imgz/: every id 0.
    std::system("rm -rf imgz");
    load_textures();
    for (const Entry& e : set) EXPECT_EQ(*e.id, 0u) << e.word;

    mkdir("imgz", 0755);
    for (size_t i = 0; i < 25; ++i) {
        const unsigned red = 30 + static_cast<unsigned>(i) * 9;
        Image pixel{1, 1, 8, PNG_COLOR_TYPE_RGB, false, {red, 0, 0}, {}, {}, 0};
        std::string written = write_fixture("set_" + std::to_string(i), pixel);
        std::rename(written.c_str(), (std::string("imgz/") + set[i].word + ".png").c_str());
    }
    png_set_stencil_colour(30, 0, 0);  // load_textures must set it back to black
    load_textures();
    for (size_t i = 0; i < 25; ++i) {
        const Entry& e = set[i];
        ASSERT_NE(*e.id, 0u) << e.word;
        if (i > 0) {
            EXPECT_GT(*e.id, *set[i - 1].id) << e.word << ": loaded in table order";
        }
        glBindTexture(GL_TEXTURE_2D, *e.id);
        GLint wrap_s = 0, wrap_t = 0, min_filter = 0, mag_filter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag_filter);
        EXPECT_EQ(wrap_s, e.wrap) << e.word;
        EXPECT_EQ(wrap_t, e.wrap) << e.word;
        EXPECT_EQ(min_filter, GL_LINEAR) << e.word;
        EXPECT_EQ(mag_filter, GL_LINEAR) << e.word;
        Texture t = read_bound_texture();
        const unsigned red = 30 + static_cast<unsigned>(i) * 9;
        EXPECT_EQ(t.rgba[0], red) << e.word;
        EXPECT_EQ(t.alpha_bits == 0, e.mode == png_solid) << e.word;
        const unsigned alpha = e.mode == png_blend3 ? red / 3 : 255;
        EXPECT_EQ(t.rgba[3], alpha) << e.word;
    }
    std::system("rm -rf imgz");
    ASSERT_EQ(chdir(previous_dir), 0);
}

}  // namespace
