// Palette helpers, the seeded generator and the pixel conversions of canvas.h.
#include "canvas.h"

#include <algorithm>
#include <cstring>

void set_colour(cairo_t* cr, colour c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

colour mix(colour a, colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t next_u32(rng& g)
{
    uint32_t x = g.state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    g.state = x;
    return x;
}

double next_unit(rng& g) { return (next_u32(g) >> 8) * (1.0 / 16777216.0); }

namespace {

uint32_t argb_at(cairo_surface_t* surface, int x, int y)
{
    const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    uint32_t v;
    std::memcpy(&v, row + 4 * x, 4);
    return v;
}

}  // namespace

std::vector<uint8_t> stencil_rgb(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t v = argb_at(surface, x, y);
            const int a = v >> 24;
            if (a < stencil_threshold) continue;
            int c[3] = {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255)};
            for (int& k : c) k = std::min(255, (k * 255 + a / 2) / a);
            const int top = std::max({c[0], c[1], c[2]});
            for (int& k : c) {
                if (top < stencil_floor) k = top == 0 ? stencil_floor : k * stencil_floor / top;
                k = std::max(k, 1);
            }
            uint8_t* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            for (int i = 0; i < 3; ++i) out[i] = static_cast<uint8_t>(c[i]);
        }
    }
    return rgb;
}

std::vector<uint8_t> composite_rgb(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface);
    const int h = cairo_image_surface_get_height(surface);
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t v = argb_at(surface, x, y);
            uint8_t* out = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            out[0] = v >> 16 & 255;
            out[1] = v >> 8 & 255;
            out[2] = v & 255;
        }
    }
    return rgb;
}

void flip_rows(std::vector<uint8_t>& rgb, int width, int height)
{
    const size_t stride = static_cast<size_t>(width) * 3;
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgb.begin() + y * stride, rgb.begin() + (y + 1) * stride,
                         rgb.begin() + (height - 1 - y) * stride);
}
