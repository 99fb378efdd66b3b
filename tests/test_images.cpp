// The pictures of data/imgz: each file is what the generator draws today (so
// the files are up to date and the drawing is the same on every run), decodes
// as an 8-bit RGB PNG of its table size with power-of-two sides, and suits the
// alpha mode the loader gives it.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "image_set.h"

namespace {

struct decoded {
    bool ok = false;
    int width = 0, height = 0, colour_type = -1, bit_depth = -1;
    std::vector<uint8_t> rgb;  // filled for 8-bit RGB only
};

std::string file_of(const picture& pic) { return std::string(DEMO_SOURCE_DIR) + "/data/imgz/" + pic.name + ".png"; }

std::vector<uint8_t> read_bytes(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(f);
    }
    return bytes;
}

// Reads an opened PNG file; libpng's error exit lands back here.
decoded decode_stream(FILE* f)
{
    decoded d;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return decoded{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    d.width = static_cast<int>(png_get_image_width(png, info));
    d.height = static_cast<int>(png_get_image_height(png, info));
    d.colour_type = png_get_color_type(png, info);
    d.bit_depth = png_get_bit_depth(png, info);
    if (d.colour_type == PNG_COLOR_TYPE_RGB && d.bit_depth == 8) {
        d.rgb.resize(static_cast<size_t>(d.width) * d.height * 3);
        for (int y = 0; y < d.height; ++y)
            png_read_row(png, d.rgb.data() + static_cast<size_t>(y) * d.width * 3, nullptr);
        png_read_end(png, nullptr);
    }
    d.ok = true;
    png_destroy_read_struct(&png, &info, nullptr);
    return d;
}

decoded decode_file(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return decoded{};
    decoded d = decode_stream(f);
    std::fclose(f);
    return d;
}

bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

const uint8_t* pixel(const decoded& d, int x, int y) { return &d.rgb[(static_cast<size_t>(y) * d.width + x) * 3]; }

}  // namespace

TEST(images, files_are_the_generators_drawing_as_8_bit_rgb)
{
    size_t total = 0;
    std::set<std::vector<uint8_t>> distinct;
    for (const picture& pic : image_table()) {
        SCOPED_TRACE(pic.name);
        const std::vector<uint8_t> bytes = read_bytes(file_of(pic));
        ASSERT_FALSE(bytes.empty()) << "missing " << file_of(pic);
        EXPECT_TRUE(render_png(pic) == bytes) << "stale file: rebuild the images target";
        const decoded d = decode_file(file_of(pic));
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, pic.width);
        EXPECT_EQ(d.height, pic.height);
        EXPECT_EQ(d.colour_type, PNG_COLOR_TYPE_RGB);
        EXPECT_EQ(d.bit_depth, 8);
        EXPECT_TRUE(power_of_two(d.width) && power_of_two(d.height));
        total += bytes.size();
        distinct.insert(bytes);
    }
    EXPECT_EQ(image_table().size(), 25u);
    EXPECT_EQ(distinct.size(), image_table().size()) << "two pictures are the same file";
    EXPECT_LT(total, 2u << 20);
}

// Stencil pictures: exact black is the only see-through colour, so each needs
// both, and whatever shows must be clearly off black (no dark fringe left by
// anti-aliasing, which would turn into an opaque dark rim).
TEST(images, stencil_pictures_have_a_clean_cut_out)
{
    for (const picture& pic : image_table()) {
        if (pic.mode != alpha_mode::stencil) continue;
        SCOPED_TRACE(pic.name);
        const decoded d = decode_file(file_of(pic));
        ASSERT_EQ(d.rgb.size(), static_cast<size_t>(pic.width) * pic.height * 3);
        size_t clear = 0, shown = 0, dim = 0;
        for (size_t i = 0; i < d.rgb.size(); i += 3) {
            const int top = std::max({d.rgb[i], d.rgb[i + 1], d.rgb[i + 2]});
            if (top == 0)
                ++clear;
            else
                ++shown;
            if (top > 0 && top < 32) ++dim;
        }
        EXPECT_GT(clear, 0u);
        EXPECT_GT(shown, 0u);
        EXPECT_EQ(dim, 0u) << "pixels between exact black and brightness 32";
    }
}

// Opaque and glow pictures, checked where the demo depends on them.
TEST(images, solid_and_glow_pictures_fit_their_use)
{
    for (const picture& pic : image_table()) {
        if (pic.mode == alpha_mode::stencil) continue;
        SCOPED_TRACE(pic.name);
        const decoded d = decode_file(file_of(pic));
        ASSERT_EQ(d.rgb.size(), static_cast<size_t>(pic.width) * pic.height * 3);
        const int w = d.width, h = d.height;
        if (pic.mode == alpha_mode::blend3) {
            // Brightness is opacity: black all round the rim, bright in the middle.
            for (int k = 0; k < w; ++k)
                for (const uint8_t* p :
                     {pixel(d, k, 0), pixel(d, k, h - 1), pixel(d, 0, k % h), pixel(d, w - 1, k % h)})
                    ASSERT_EQ(p[0] + p[1] + p[2], 0);
            const uint8_t* c = pixel(d, w / 2, h / 2);
            EXPECT_GT((c[0] + c[1] + c[2]) / 3, 200);
        }
        if (std::string(pic.name) == "cloud1") {
            // Prisms sample the texture at (0, 1), where linear filtering with repeat
            // blends the four corner texels. Over the dark ground the prisms must be
            // light (the brightest channel near full, 601 luma at least 170) and
            // clearly tinted (channels at least 80 apart), not a pale grey: the
            // prisms are the only colour of five scenes' main shapes.
            int mean[3] = {0, 0, 0};
            for (const uint8_t* p : {pixel(d, 0, 0), pixel(d, w - 1, 0), pixel(d, 0, h - 1), pixel(d, w - 1, h - 1)})
                for (int k = 0; k < 3; ++k) mean[k] += p[k];
            for (int& m : mean) m /= 4;
            const int top = std::max({mean[0], mean[1], mean[2]}), low = std::min({mean[0], mean[1], mean[2]});
            EXPECT_GE(top, 230);
            EXPECT_GE(0.299 * mean[0] + 0.587 * mean[1] + 0.114 * mean[2], 170.0);
            EXPECT_GE(top - low, 80);
            // It repeats across the background: the step across the wrap seam must
            // be no larger than the picture's ordinary steps between neighbours.
            auto step = [&](int x0, int y0, int x1, int y1) {
                int s = 0;
                for (int k = 0; k < 3; ++k) s = std::max(s, std::abs(pixel(d, x0, y0)[k] - pixel(d, x1, y1)[k]));
                return s;
            };
            int seam = 0, inner = 0;
            for (int k = 0; k < w; ++k) {
                seam = std::max({seam, step(k, 0, k, h - 1), step(0, k % h, w - 1, k % h)});
                inner = std::max({inner, step(k, h / 2, k, h / 2 - 1), step(w / 2, k % h, w / 2 - 1, k % h)});
            }
            EXPECT_LE(seam, std::max(inner, 1) * 3 / 2);
        }
    }
}

// The title card lies under faint copies of title_light, each nearer the eye
// (drawn at k = 0.6 to 1 of the title's size on screen) and swayed sideways by
// up to 2.75 (1 - k) units of the 10 x 5 card: wherever the title shows
// anything, every copy must be see-through, texels and filtering neighbours.
TEST(images, title_light_is_clear_over_the_title_at_every_scale_and_sway)
{
    const picture *title = nullptr, *light = nullptr;
    for (const picture& pic : image_table()) {
        if (std::string(pic.name) == "title") title = &pic;
        if (std::string(pic.name) == "title_light") light = &pic;
    }
    ASSERT_TRUE(title && light);
    const decoded t = decode_file(file_of(*title)), l = decode_file(file_of(*light));
    ASSERT_FALSE(t.rgb.empty());
    ASSERT_FALSE(l.rgb.empty());
    size_t shown = 0, lit = 0;
    for (int j = 0; j < t.height; ++j)
        for (int i = 0; i < t.width; ++i) {
            const uint8_t* p = pixel(t, i, j);
            if ((p[0] | p[1] | p[2]) == 0) continue;
            ++shown;
            const double x = (i + 0.5) / t.width * 10 - 5, y = (j + 0.5) / t.height * 5 - 2.5;
            bool clear = true;
            for (int step = 0; step <= 8 && clear; ++step) {
                const double k = 0.6 + 0.05 * step;
                for (double sway : {-2.75 * (1 - k), 0.0, 2.75 * (1 - k)}) {
                    const double u = ((k * x + sway) + 5) / 10 * l.width - 0.5;
                    const double v = (k * y + 2.5) / 5 * l.height - 0.5;
                    const int u0 = static_cast<int>(std::floor(u)), v0 = static_cast<int>(std::floor(v));
                    for (int du = 0; du <= 1; ++du)
                        for (int dv = 0; dv <= 1; ++dv) {
                            const uint8_t* q = pixel(l, ((u0 + du) % l.width + l.width) % l.width,
                                                     ((v0 + dv) % l.height + l.height) % l.height);
                            clear = clear && (q[0] | q[1] | q[2]) == 0;
                        }
                }
            }
            if (!clear) ++lit;
        }
    EXPECT_GT(shown, 0u);
    EXPECT_EQ(lit, 0u) << "title texels that a light layer covers";
}
