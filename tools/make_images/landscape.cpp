// The cloud texture (periodic value noise, so it tiles) and the dusk landscape
// of the finale (sky, sun, mountains, sea), both opaque.
#include "landscape.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"

namespace {

double smooth(double t) { return t * t * (3 - 2 * t); }

// One octave of value noise with `cells` lattice cells across the picture,
// wrapping at the edges; returns values in [0, 1).
double noise_octave(const std::vector<double>& lattice, int cells, double u, double v)
{
    const double fx = u * cells, fy = v * cells;
    const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
    const double tx = smooth(fx - x0), ty = smooth(fy - y0);
    auto at = [&](int x, int y) { return lattice[(y % cells) * cells + (x % cells)]; };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
    return top + (bottom - top) * ty;
}

// A ridge line across the picture: points from x = 0 to w, wandering around
// `base` by up to `rough`, then closed down to the bottom edge.
void ridge_path(cairo_t* cr, rng& g, double w, double h, double base, double rough, int steps)
{
    double y = base;
    cairo_move_to(cr, 0, h);
    for (int i = 0; i <= steps; ++i) {
        y += (next_unit(g) - 0.5) * rough;
        y += (base - y) * 0.25;
        cairo_line_to(cr, w * i / steps, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
}

}  // namespace

void raster_cloud1(std::vector<uint8_t>& rgb, int width, int height)
{
    rng g{0xc10d0001u};
    const int octaves[] = {4, 8, 16, 32};
    const double weights[] = {0.5, 0.27, 0.15, 0.08};
    std::vector<std::vector<double>> lattices;
    for (int cells : octaves) {
        std::vector<double> lattice(static_cast<size_t>(cells) * cells);
        for (double& v : lattice) v = next_unit(g);
        lattices.push_back(lattice);
    }
    const colour deep{0.62, 0.70, 0.90}, high{1.0, 0.98, 0.95};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            double n = 0;
            for (int k = 0; k < 4; ++k) n += weights[k] * noise_octave(lattices[k], octaves[k], u, v);
            // A light patch around the corner (it wraps to all four corners): the
            // prisms take their tint from the texel there.
            const double du = std::min(u, 1 - u), dv = std::min(v, 1 - v);
            n += 0.35 * std::exp(-(du * du + dv * dv) / (2 * 0.08 * 0.08));
            const double density = smooth(std::clamp((n - 0.3) / 0.5, 0.0, 1.0));
            const colour c = mix(deep, high, density);
            uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            out[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            out[2] = static_cast<uint8_t>(std::lround(c.b * 255));
        }
    }
}

void draw_japan(cairo_t* cr, double w, double h)
{
    rng g{0xd05c0001u};
    const double horizon = h * 0.64;
    const double sun_x = w * 0.68, sun_y = horizon - 0.35, sun_r = 1.45;

    cairo_pattern_t* sky_fill = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(sky_fill, 0, night.r, night.g, night.b);
    cairo_pattern_add_color_stop_rgb(sky_fill, 0.45, 0.36, 0.27, 0.47);
    cairo_pattern_add_color_stop_rgb(sky_fill, 0.8, 0.93, 0.56, 0.52);
    cairo_pattern_add_color_stop_rgb(sky_fill, 1, amber.r, amber.g * 0.95, amber.b);
    cairo_rectangle(cr, 0, 0, w, horizon);
    cairo_set_source(cr, sky_fill);
    cairo_fill(cr);
    cairo_pattern_destroy(sky_fill);

    for (int i = 0; i < 60; ++i) {
        const double x = next_unit(g) * w, y = next_unit(g) * horizon * 0.45;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 0.012 + 0.02 * next_unit(g), 0, 2 * M_PI);
    }
    set_colour(cr, ivory, 0.8);
    cairo_fill(cr);

    cairo_pattern_t* halo = cairo_pattern_create_radial(sun_x, sun_y, sun_r, sun_x, sun_y, sun_r * 3.2);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.85, 0.6, 0.55);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.7, 0.6, 0);
    cairo_rectangle(cr, 0, 0, w, horizon);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    cairo_arc(cr, sun_x, sun_y, sun_r, 0, 2 * M_PI);
    set_colour(cr, mix(ivory, amber, 0.3));
    cairo_fill(cr);

    // Far ridges in haze, then the snow-capped cone, then the near hills.
    set_colour(cr, mix(rose, slate, 0.45));
    ridge_path(cr, g, w, horizon, horizon - 0.9, 0.5, 40);
    cairo_fill(cr);
    const double peak_x = w * 0.3, peak_y = h * 0.2, foot = horizon + 0.05;
    cairo_move_to(cr, peak_x - 5.6, foot);
    cairo_curve_to(cr, peak_x - 3.0, foot - 0.6, peak_x - 1.2, peak_y + 1.4, peak_x - 0.45, peak_y);
    cairo_line_to(cr, peak_x + 0.45, peak_y);
    cairo_curve_to(cr, peak_x + 1.2, peak_y + 1.4, peak_x + 3.0, foot - 0.6, peak_x + 5.6, foot);
    cairo_close_path(cr);
    set_colour(cr, mix(slate, night, 0.2));
    cairo_fill(cr);
    cairo_move_to(cr, peak_x - 0.45, peak_y);
    cairo_line_to(cr, peak_x + 0.45, peak_y);
    cairo_curve_to(cr, peak_x + 0.75, peak_y + 0.5, peak_x + 1.0, peak_y + 0.9, peak_x + 1.15, peak_y + 1.15);
    for (int k = 0; k < 7; ++k) {
        const double x = peak_x + 1.15 - 2.3 * (k + 1) / 8.0;
        cairo_line_to(cr, x, peak_y + 1.15 + (k % 2 ? -0.3 : 0.15));
    }
    cairo_line_to(cr, peak_x - 1.15, peak_y + 1.15);
    cairo_curve_to(cr, peak_x - 1.0, peak_y + 0.9, peak_x - 0.75, peak_y + 0.5, peak_x - 0.45, peak_y);
    cairo_close_path(cr);
    set_colour(cr, mix(ivory, rose, 0.25));
    cairo_fill(cr);
    set_colour(cr, mix(slate, night, 0.6));
    ridge_path(cr, g, w, horizon + 0.02, horizon - 0.35, 0.35, 60);
    cairo_fill(cr);

    cairo_pattern_t* sea = cairo_pattern_create_linear(0, horizon, 0, h);
    cairo_pattern_add_color_stop_rgb(sea, 0, 0.55, 0.40, 0.55);
    cairo_pattern_add_color_stop_rgb(sea, 1, night.r, night.g, night.b);
    cairo_rectangle(cr, 0, horizon, w, h - horizon);
    cairo_set_source(cr, sea);
    cairo_fill(cr);
    cairo_pattern_destroy(sea);
    // The sun's path on the water: short strokes, narrower towards the viewer's
    // side of the glare and scattered further down.
    for (int i = 0; i < 26; ++i) {
        const double y = horizon + 0.12 + i * 0.13;
        const double half = sun_r * (1.0 - i / 34.0) * (0.5 + 0.5 * next_unit(g));
        const double x = sun_x + (next_unit(g) - 0.5) * 0.4;
        cairo_rectangle(cr, x - half, y, 2 * half, 0.045 + 0.01 * (i % 3));
    }
    set_colour(cr, amber, 0.85);
    cairo_fill(cr);
    // Three birds.
    cairo_set_line_width(cr, 0.045);
    for (int i = 0; i < 3; ++i) {
        const double x = w * 0.5 + i * 0.55, y = h * 0.22 + (i % 2) * 0.25, s = 0.18 - 0.03 * i;
        cairo_move_to(cr, x - s, y - s * 0.4);
        cairo_curve_to(cr, x - s * 0.5, y - s * 0.6, x - s * 0.1, y - s * 0.3, x, y);
        cairo_curve_to(cr, x + s * 0.1, y - s * 0.3, x + s * 0.5, y - s * 0.6, x + s, y - s * 0.4);
    }
    set_colour(cr, night);
    cairo_stroke(cr);
}
