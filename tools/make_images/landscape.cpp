// The cloud texture (periodic value noise, so it tiles) and the sunset
// landscape of the finale (sky, sun, mountain, sea), both opaque.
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
    // Density: four octaves of tiling noise; light: where the density is high
    // the ground lights up through violet to magenta (or, where the slow hue
    // field says so, through teal to cyan) and on to a white-hot core.
    rng g{0xc10d0002u};
    const int octaves[] = {4, 8, 16, 32, 2, 4};
    const double weights[] = {0.5, 0.27, 0.15, 0.08};
    std::vector<std::vector<double>> lattices;
    for (int cells : octaves) {
        std::vector<double> lattice(static_cast<size_t>(cells) * cells);
        for (double& v : lattice) v = next_unit(g);
        lattices.push_back(lattice);
    }
    const colour night_ink{0.07, 0.02, 0.20};
    const colour warm[] = {{0.42, 0.06, 0.60}, magenta, {1.0, 0.62, 0.90}};
    const colour cool[] = {deep_teal, {0.0, 0.62, 0.95}, {0.45, 0.95, 1.0}};
    auto ramp = [&](const colour(&c)[3], double d) {
        if (d < 0.4) return mix(night_ink, c[0], d / 0.4);
        if (d < 0.8) return mix(c[0], c[1], (d - 0.4) / 0.4);
        return mix(c[1], c[2], (d - 0.8) / 0.2);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = double(x) / width, v = double(y) / height;
            double n = 0;
            for (int k = 0; k < 4; ++k) n += weights[k] * noise_octave(lattices[k], octaves[k], u, v);
            const double hue = 0.7 * noise_octave(lattices[4], 2, u, v) + 0.3 * noise_octave(lattices[5], 4, u, v);
            const double density = smooth(std::clamp((n - 0.38) / 0.36, 0.0, 1.0));
            const double cool_share = smooth(std::clamp((hue - 0.42) / 0.16, 0.0, 1.0));
            colour c = mix(ramp(warm, density), ramp(cool, density), cool_share);
            // A light aqua patch around the corner (it wraps to all four corners):
            // the prisms take their tint from the texels there.
            const double du = std::min(u, 1 - u), dv = std::min(v, 1 - v);
            c = mix(c, aqua, std::exp(-(du * du + dv * dv) / (2 * 0.07 * 0.07)));
            uint8_t* out = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            out[0] = static_cast<uint8_t>(std::lround(c.r * 255));
            out[1] = static_cast<uint8_t>(std::lround(c.g * 255));
            out[2] = static_cast<uint8_t>(std::lround(c.b * 255));
        }
    }
}

void draw_japan(cairo_t* cr, double w, double h)
{
    // A sunset over the sea: the sky burns from indigo through violet and
    // magenta to gold at the horizon, the sun sets to the right, and the dark
    // mountain fills the middle, where the closing caption is shown (rows 45
    // to 55 % and columns 12 to 67 % of the picture stay calm and dark).
    rng g{0xd05c0002u};
    const double horizon = h * 0.66;
    const double sun_x = w * 0.82, sun_y = horizon - 0.55, sun_r = 1.1;

    cairo_pattern_t* sky_fill = cairo_pattern_create_linear(0, 0, 0, horizon);
    cairo_pattern_add_color_stop_rgb(sky_fill, 0, 0.06, 0.03, 0.20);
    cairo_pattern_add_color_stop_rgb(sky_fill, 0.35, violet.r, violet.g, violet.b);
    cairo_pattern_add_color_stop_rgb(sky_fill, 0.65, magenta.r * 0.9, magenta.g * 0.9, magenta.b * 0.9);
    cairo_pattern_add_color_stop_rgb(sky_fill, 0.85, coral.r, coral.g, coral.b);
    cairo_pattern_add_color_stop_rgb(sky_fill, 1, gold.r, gold.g, gold.b);
    cairo_rectangle(cr, 0, 0, w, horizon);
    cairo_set_source(cr, sky_fill);
    cairo_fill(cr);
    cairo_pattern_destroy(sky_fill);

    for (int i = 0; i < 90; ++i) {
        const double x = next_unit(g) * w, y = next_unit(g) * horizon * 0.4;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, 0.012 + 0.025 * next_unit(g), 0, 2 * M_PI);
    }
    set_colour(cr, ice, 0.9);
    cairo_fill(cr);

    // Streaks of lit cloud across the low sky.
    for (int i = 0; i < 9; ++i) {
        const double y = horizon * (0.42 + 0.5 * next_unit(g)), x = next_unit(g) * w, len = 1.5 + 3 * next_unit(g);
        cairo_move_to(cr, x - len, y);
        cairo_curve_to(cr, x - len / 3, y - 0.12, x + len / 3, y - 0.12, x + len, y);
        cairo_curve_to(cr, x + len / 3, y + 0.05, x - len / 3, y + 0.05, x - len, y);
        cairo_close_path(cr);
    }
    set_colour(cr, mix(gold, blush, 0.4), 0.75);
    cairo_fill(cr);

    cairo_pattern_t* halo = cairo_pattern_create_radial(sun_x, sun_y, sun_r, sun_x, sun_y, sun_r * 4);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 0.9, 0.5, 0.8);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 0.5, 0.4, 0);
    cairo_rectangle(cr, 0, 0, w, horizon);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    cairo_arc(cr, sun_x, sun_y, sun_r, 0, 2 * M_PI);
    set_colour(cr, {1.0, 0.95, 0.70});
    cairo_fill(cr);

    // Far ridges in violet haze, then the mountain, then the near hills.
    set_colour(cr, mix(violet, magenta, 0.35));
    ridge_path(cr, g, w, horizon, horizon - 0.8, 0.5, 40);
    cairo_fill(cr);
    const double peak_x = w * 0.39, peak_y = h * 0.17, foot = horizon + 0.05;
    cairo_move_to(cr, peak_x - 9.0, foot);
    cairo_curve_to(cr, peak_x - 4.5, foot - 0.8, peak_x - 1.6, peak_y + 1.6, peak_x - 0.5, peak_y);
    cairo_line_to(cr, peak_x + 0.5, peak_y);
    cairo_curve_to(cr, peak_x + 1.6, peak_y + 1.6, peak_x + 4.5, foot - 0.8, peak_x + 9.0, foot);
    cairo_close_path(cr);
    cairo_pattern_t* slope = cairo_pattern_create_linear(peak_x - 3, 0, peak_x + 3, 0);
    cairo_pattern_add_color_stop_rgb(slope, 0, 0.07, 0.04, 0.20);
    cairo_pattern_add_color_stop_rgb(slope, 1, 0.16, 0.06, 0.30);
    cairo_set_source(cr, slope);
    cairo_fill(cr);
    cairo_pattern_destroy(slope);
    // The snow cap, lit pink and gold by the sun on the right.
    cairo_move_to(cr, peak_x - 0.5, peak_y);
    cairo_line_to(cr, peak_x + 0.5, peak_y);
    cairo_curve_to(cr, peak_x + 0.8, peak_y + 0.45, peak_x + 1.05, peak_y + 0.75, peak_x + 1.2, peak_y + 0.95);
    for (int k = 0; k < 7; ++k) {
        const double x = peak_x + 1.2 - 2.4 * (k + 1) / 8.0;
        cairo_line_to(cr, x, peak_y + 0.95 + (k % 2 ? -0.25 : 0.12));
    }
    cairo_line_to(cr, peak_x - 1.2, peak_y + 0.95);
    cairo_curve_to(cr, peak_x - 1.05, peak_y + 0.75, peak_x - 0.8, peak_y + 0.45, peak_x - 0.5, peak_y);
    cairo_close_path(cr);
    cairo_pattern_t* snow = cairo_pattern_create_linear(peak_x - 1.2, 0, peak_x + 1.2, 0);
    cairo_pattern_add_color_stop_rgb(snow, 0, 0.75, 0.55, 0.95);
    cairo_pattern_add_color_stop_rgb(snow, 1, 1.0, 0.85, 0.80);
    cairo_set_source(cr, snow);
    cairo_fill(cr);
    cairo_pattern_destroy(snow);
    set_colour(cr, {0.05, 0.02, 0.14});
    ridge_path(cr, g, w, horizon + 0.02, horizon - 0.3, 0.3, 60);
    cairo_fill(cr);

    cairo_pattern_t* sea = cairo_pattern_create_linear(0, horizon, 0, h);
    cairo_pattern_add_color_stop_rgb(sea, 0, 0.55, 0.16, 0.50);
    cairo_pattern_add_color_stop_rgb(sea, 0.5, 0.20, 0.06, 0.36);
    cairo_pattern_add_color_stop_rgb(sea, 1, 0.04, 0.02, 0.14);
    cairo_rectangle(cr, 0, horizon, w, h - horizon);
    cairo_set_source(cr, sea);
    cairo_fill(cr);
    cairo_pattern_destroy(sea);
    // The sun's path on the water: short strokes, scattered wider further down.
    for (int i = 0; i < 24; ++i) {
        const double y = horizon + 0.1 + i * 0.14;
        const double half = sun_r * (0.4 + 0.9 * next_unit(g)) * (1.0 - i / 40.0);
        const double x = sun_x + (next_unit(g) - 0.5) * 0.5;
        cairo_rectangle(cr, x - half, y, 2 * half, 0.05 + 0.012 * (i % 3));
    }
    set_colour(cr, gold, 0.9);
    cairo_fill(cr);
    // Ripples of magenta light across the dark water.
    for (int i = 0; i < 40; ++i) {
        const double y = horizon + 0.2 + next_unit(g) * (h - horizon - 0.3), x = next_unit(g) * w;
        cairo_rectangle(cr, x, y, 0.3 + 0.8 * next_unit(g), 0.035);
    }
    set_colour(cr, magenta, 0.55);
    cairo_fill(cr);
    // Three birds against the glow.
    cairo_set_line_width(cr, 0.05);
    for (int i = 0; i < 3; ++i) {
        const double x = w * 0.74 + i * 0.55, y = h * 0.34 + (i % 2) * 0.25, s = 0.2 - 0.03 * i;
        cairo_move_to(cr, x - s, y - s * 0.4);
        cairo_curve_to(cr, x - s * 0.5, y - s * 0.6, x - s * 0.1, y - s * 0.3, x, y);
        cairo_curve_to(cr, x + s * 0.1, y - s * 0.3, x + s * 0.5, y - s * 0.6, x + s, y - s * 0.4);
    }
    set_colour(cr, {0.08, 0.03, 0.20});
    cairo_stroke(cr);
}
