// Shape pictures: light rays, twinkle ring, frame, cameo, card motif, sigil
// and glow. Coordinates are card units (see image_set.h), y downwards.
#include "artwork.h"

#include <cmath>

#include "canvas.h"

namespace {

void polygon_path(cairo_t* cr, double cx, double cy, double r, int sides, double turn)
{
    for (int k = 0; k < sides; ++k) {
        const double a = turn + k * 2.0 * M_PI / sides;
        if (k == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void ring_path(cairo_t* cr, double cx, double cy, double r_out, double r_in)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r_out, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, cx, cy, r_in, 2 * M_PI, 0);
}

}  // namespace

void draw_title_light(cairo_t* cr, double w, double h)
{
    // Beams fanning down from a point above the top edge, each a thin wedge in a
    // light tone; the demo stacks faint copies of them, so they stay bright.
    rng g{0x5eed1001u};
    const double ox = w * 0.5, oy = -h * 0.35;
    const int beams = 13;
    for (int i = 0; i < beams; ++i) {
        const double centre = -0.62 + 1.24 * (i + 0.5) / beams + (next_unit(g) - 0.5) * 0.06;
        const double half = 0.008 + 0.022 * next_unit(g);
        const double len = h * (1.2 + 0.4 * next_unit(g));
        const double a0 = M_PI / 2 + centre - half, a1 = M_PI / 2 + centre + half;
        cairo_move_to(cr, ox, oy);
        cairo_line_to(cr, ox + len * std::cos(a0), oy + len * std::sin(a0));
        cairo_line_to(cr, ox + len * std::cos(a1), oy + len * std::sin(a1));
        cairo_close_path(cr);
        set_colour(cr, mix(ivory, i % 3 == 0 ? amber : sky, 0.35 * next_unit(g)));
        cairo_fill(cr);
    }
}

void draw_circle(cairo_t* cr, double w, double h)
{
    set_colour(cr, ivory);
    ring_path(cr, w / 2, h / 2, w * 0.40, w * 0.29);
    cairo_fill(cr);
    set_colour(cr, sky);
    ring_path(cr, w / 2, h / 2, w * 0.20, w * 0.15);
    cairo_fill(cr);
}

void draw_ramka(cairo_t* cr, double w, double h)
{
    const double m = 0.12, band = 0.62;
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(gold, 0, ivory.r, ivory.g, ivory.b);
    cairo_pattern_add_color_stop_rgb(gold, 0.5, amber.r, amber.g, amber.b);
    cairo_pattern_add_color_stop_rgb(gold, 1, ivory.r, ivory.g, ivory.b);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, m, m, w - 2 * m, h - 2 * m);
    cairo_rectangle(cr, m + band, m + band, w - 2 * (m + band), h - 2 * (m + band));
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    // A thin inner line and a hexagon on each corner.
    const double in = m + band + 0.14;
    cairo_rectangle(cr, in, in, w - 2 * in, h - 2 * in);
    cairo_rectangle(cr, in + 0.07, in + 0.07, w - 2 * (in + 0.07), h - 2 * (in + 0.07));
    set_colour(cr, sky);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const double c = m + band / 2;
    for (double x : {c, w - c})
        for (double y : {c, h - c}) polygon_path(cr, x, y, 0.42, 6, 0);
    set_colour(cr, ivory);
    cairo_fill(cr);
    for (double x : {c, w - c})
        for (double y : {c, h - c}) polygon_path(cr, x, y, 0.2, 6, 0);
    set_colour(cr, sky);
    cairo_fill(cr);
}

void draw_cameo(cairo_t* cr, double w, double h)
{
    const double cx = w / 2, cy = h / 2, rx = w * 0.46, ry = h * 0.47;
    auto oval = [&](double grow) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx + grow, ry + grow);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    set_colour(cr, amber);
    oval(0);
    cairo_fill(cr);
    cairo_pattern_t* field = cairo_pattern_create_linear(0, cy - ry, 0, cy + ry);
    cairo_pattern_add_color_stop_rgb(field, 0, sky.r, sky.g, sky.b);
    cairo_pattern_add_color_stop_rgb(field, 1, ivory.r, ivory.g, ivory.b);
    oval(-0.26);
    cairo_set_source(cr, field);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(field);
    cairo_clip(cr);

    // A head in profile looking right, with neck and shoulders, in one path.
    cairo_move_to(cr, 2.55, 5.55);
    cairo_curve_to(cr, 1.75, 4.9, 1.55, 3.2, 2.35, 2.45);
    cairo_curve_to(cr, 2.9, 1.9, 3.75, 1.85, 4.15, 2.3);
    cairo_curve_to(cr, 4.4, 2.6, 4.38, 2.95, 4.32, 3.2);
    cairo_line_to(cr, 4.78, 3.78);
    cairo_line_to(cr, 4.36, 3.95);
    cairo_curve_to(cr, 4.5, 4.1, 4.48, 4.22, 4.36, 4.33);
    cairo_curve_to(cr, 4.48, 4.45, 4.46, 4.56, 4.36, 4.66);
    cairo_curve_to(cr, 4.36, 4.95, 4.2, 5.05, 3.85, 5.08);
    cairo_line_to(cr, 3.8, 5.6);
    cairo_curve_to(cr, 4.6, 5.9, 5.5, 6.4, 5.8, 7.9);
    cairo_line_to(cr, 0.9, 7.9);
    cairo_curve_to(cr, 1.1, 6.7, 1.8, 5.95, 2.55, 5.55);
    cairo_close_path(cr);
    set_colour(cr, slate);
    cairo_fill(cr);
    // A ribbon in the hair and a bead necklace.
    cairo_set_line_width(cr, 0.16);
    cairo_move_to(cr, 2.0, 3.3);
    cairo_curve_to(cr, 2.6, 2.6, 3.4, 2.3, 4.05, 2.25);
    set_colour(cr, rose);
    cairo_stroke(cr);
    for (int k = 0; k < 7; ++k) {
        const double t = k / 6.0;
        cairo_new_sub_path(cr);
        cairo_arc(cr, 2.9 + 1.1 * t, 6.05 + 0.35 * std::sin(t * M_PI), 0.08, 0, 2 * M_PI);
    }
    set_colour(cr, ivory);
    cairo_fill(cr);
    cairo_reset_clip(cr);
    // Beads around the rim.
    for (int k = 0; k < 36; ++k) {
        const double a = k * 2 * M_PI / 36;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + (rx - 0.13) * std::cos(a), cy + (ry - 0.13) * std::sin(a), 0.055, 0, 2 * M_PI);
    }
    set_colour(cr, ivory);
    cairo_fill(cr);
}

void draw_m4(cairo_t* cr, double w, double h)
{
    // Opaque: a white hexagonal rosette on night blue, strong in contrast since
    // the demo shows it at one tenth opacity.
    set_colour(cr, night);
    cairo_paint(cr);
    const double cx = w / 2, cy = h / 2;
    cairo_set_line_width(cr, 0.16);
    set_colour(cr, ivory);
    for (int k = 1; k <= 4; ++k) {
        polygon_path(cr, cx, cy, 0.8 * k, 6, k % 2 ? 0 : M_PI / 6);
        cairo_stroke(cr);
    }
    for (int k = 0; k < 12; ++k) {
        const double a = k * M_PI / 6;
        cairo_move_to(cr, cx + 0.8 * std::cos(a), cy + 0.8 * std::sin(a));
        cairo_line_to(cr, cx + 3.2 * std::cos(a), cy + 3.2 * std::sin(a));
    }
    cairo_stroke(cr);
    set_colour(cr, amber);
    polygon_path(cr, cx, cy, 0.5, 6, M_PI / 6);
    cairo_fill(cr);
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3 + M_PI / 6;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + 3.2 * std::cos(a), cy + 3.2 * std::sin(a), 0.22, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    // Bright corners, so the clamped edges of the card read as a border too.
    cairo_set_line_width(cr, 0.2);
    set_colour(cr, sky);
    cairo_rectangle(cr, 0.25, 0.25, w - 0.5, h - 0.5);
    cairo_stroke(cr);
}

void draw_sigil(cairo_t* cr, double w, double h)
{
    // A row of nine glyphs strung on a thin line, the middle one the largest.
    const double cy = h / 2;
    set_colour(cr, sky);
    cairo_rectangle(cr, w * 0.06, cy - 0.025, w * 0.88, 0.05);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.07);
    for (int i = 0; i < 9; ++i) {
        const double cx = w * (0.1 + 0.8 * i / 8.0);
        const int d = i < 4 ? 4 - i : i - 4;
        const double r = d == 0 ? 0.42 : 0.3 - 0.03 * d;
        set_colour(cr, d % 2 ? amber : ivory);
        switch (d) {
        case 0:
            polygon_path(cr, cx, cy, r, 6, 0);
            cairo_stroke(cr);
            polygon_path(cr, cx, cy, r * 0.5, 3, -M_PI / 2);
            cairo_fill(cr);
            break;
        case 1:
            ring_path(cr, cx, cy, r, r * 0.7);
            cairo_fill(cr);
            cairo_arc(cr, cx, cy, r * 0.22, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 2:
            polygon_path(cr, cx, cy, r, 4, 0);
            cairo_stroke(cr);
            break;
        case 3:
            polygon_path(cr, cx, cy + r * 0.15, r, 3, -M_PI / 2);
            cairo_fill(cr);
            break;
        default:
            cairo_arc(cr, cx, cy, r * 0.5, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        }
    }
}

void draw_blob(cairo_t* cr, double w, double h)
{
    // Brightness is opacity for this picture: a soft round glow, black at the rim.
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w * 0.48);
    const double stops[][2] = {{0, 1}, {0.2, 0.86}, {0.45, 0.5}, {0.7, 0.18}, {0.9, 0.03}, {1, 0}};
    for (const auto& s : stops) cairo_pattern_add_color_stop_rgb(glow, s[0], s[1], s[1], s[1]);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
}
