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
    // White light broken into its colours: spectral beams fanning out from
    // behind the title, each a band from red to violet, with a white core
    // line. The demo stacks faint, ever larger copies of this card between the
    // title and the eye, swaying sideways, so the beams stream towards the
    // viewer; the middle stays exact black (see-through) wherever a copy could
    // cover the title's banner: on a copy at scale k (0.6 to 1) with a sway of
    // up to 2.75 (1 - k) units, the banner falls within k * half size + sway of
    // the centre, which for these sizes is largest at k = 1.
    rng g{0x5eed1002u};
    const double cx = w / 2, cy = h / 2;
    const colour spectrum[] = {scarlet, coral, gold, lime, cyan, {0.35, 0.45, 1.0}, {0.70, 0.30, 1.0}};
    const int beams = 18;
    for (int i = 0; i < beams; ++i) {
        const double a = 2 * M_PI * (i + 0.5) / beams + (next_unit(g) - 0.5) * 0.15;
        const double spread = 0.05 + 0.05 * next_unit(g), len = w * 0.8;
        for (int band = 0; band < 7; ++band) {
            const double a0 = a - spread + 2 * spread * band / 7, a1 = a - spread + 2 * spread * (band + 1) / 7;
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + len * std::cos(a0), cy + len * std::sin(a0));
            cairo_line_to(cr, cx + len * std::cos(a1), cy + len * std::sin(a1));
            cairo_close_path(cr);
            set_colour(cr, spectrum[(band + i) % 7]);
            cairo_fill(cr);
        }
        cairo_set_line_width(cr, 0.05);
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + len * std::cos(a), cy + len * std::sin(a));
        set_colour(cr, ice);
        cairo_stroke(cr);
    }
    // Glints scattered along the beams: four-pointed stars of white light. The
    // stacked copies draw each one again, larger and nearer, so they stream
    // past the viewer.
    for (int i = 0; i < 40; ++i) {
        const double a = 2 * M_PI * next_unit(g), r = w * (0.2 + 0.3 * next_unit(g)), s = 0.06 + 0.1 * next_unit(g);
        const double x = cx + r * std::cos(a), y = cy + r * std::sin(a) * 0.55;
        cairo_move_to(cr, x - 2.5 * s, y);
        cairo_line_to(cr, x - 0.3 * s, y - 0.3 * s);
        cairo_line_to(cr, x, y - 2.5 * s);
        cairo_line_to(cr, x + 0.3 * s, y - 0.3 * s);
        cairo_line_to(cr, x + 2.5 * s, y);
        cairo_line_to(cr, x + 0.3 * s, y + 0.3 * s);
        cairo_line_to(cr, x, y + 2.5 * s);
        cairo_line_to(cr, x - 0.3 * s, y + 0.3 * s);
        cairo_close_path(cr);
        set_colour(cr, i % 3 ? ice : gold);
        cairo_fill(cr);
    }
    // The clear middle, with a margin for the texture's filtering.
    const double margin = 0.18;
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, cx - title_banner_half_w - margin, cy - title_banner_half_h - margin,
                    2 * (title_banner_half_w + margin), 2 * (title_banner_half_h + margin));
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

void draw_circle(cairo_t* cr, double w, double h)
{
    // A broad gold hexagonal ring around a magenta spark: the twinkles, the
    // one warm light over every scene's cool ground.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    polygon_path(cr, w / 2, h / 2, w * 0.47, 6, M_PI / 6);
    polygon_path(cr, w / 2, h / 2, w * 0.27, 6, M_PI / 6);
    cairo_pattern_t* glint = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(glint, 0, 1.0, 0.93, 0.45);
    cairo_pattern_add_color_stop_rgb(glint, 1, 1.0, 0.60, 0.12);
    cairo_set_source(cr, glint);
    cairo_fill(cr);
    cairo_pattern_destroy(glint);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    polygon_path(cr, w / 2, h / 2, w * 0.17, 6, 0);
    set_colour(cr, magenta);
    cairo_fill(cr);
}

void draw_ramka(cairo_t* cr, double w, double h)
{
    // A frame of teal and lime around a glowing window: the small black wheel
    // turns in front of the glow, a silhouette against the light.
    const double m = 0.12, band = 0.55;
    cairo_pattern_t* glow = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, h * 0.48);
    cairo_pattern_add_color_stop_rgb(glow, 0, 0.92, 1.0, 0.80);
    cairo_pattern_add_color_stop_rgb(glow, 0.45, lime.r, lime.g, lime.b);
    cairo_pattern_add_color_stop_rgb(glow, 1, 0.0, 0.45, 0.45);
    cairo_rectangle(cr, m + band, m + band, w - 2 * (m + band), h - 2 * (m + band));
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    cairo_pattern_t* frame = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(frame, 0, cyan.r, cyan.g, cyan.b);
    cairo_pattern_add_color_stop_rgb(frame, 0.5, deep_teal.r * 2, deep_teal.g * 2, deep_teal.b * 2);
    cairo_pattern_add_color_stop_rgb(frame, 1, lime.r, lime.g, lime.b);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, m, m, w - 2 * m, h - 2 * m);
    cairo_rectangle(cr, m + band, m + band, w - 2 * (m + band), h - 2 * (m + band));
    cairo_set_source(cr, frame);
    cairo_fill(cr);
    cairo_pattern_destroy(frame);
    // An inner line of ink, then a hexagon jewel on each corner.
    const double in = m + band;
    cairo_rectangle(cr, in, in, w - 2 * in, h - 2 * in);
    cairo_rectangle(cr, in + 0.08, in + 0.08, w - 2 * (in + 0.08), h - 2 * (in + 0.08));
    set_colour(cr, ink);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    const double c = m + band / 2;
    for (double x : {c, w - c})
        for (double y : {c, h - c}) polygon_path(cr, x, y, 0.42, 6, 0);
    set_colour(cr, ink);
    cairo_fill(cr);
    for (double x : {c, w - c})
        for (double y : {c, h - c}) polygon_path(cr, x, y, 0.28, 6, 0);
    set_colour(cr, gold);
    cairo_fill(cr);
}

void draw_cameo(cairo_t* cr, double w, double h)
{
    // A cameo: a light relief head in profile, looking right, on a coral
    // ground in a gold rim. The lower part, where the caption card lies (16 to
    // 34 % of the height above the bottom, from 14 % of the width to the
    // right), is a calm band of ink.
    const double cx = w / 2, cy = h / 2, rx = w * 0.47, ry = h * 0.48;
    auto oval = [&](double grow) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx + grow, ry + grow);
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
    };
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(rim, 0, 1.0, 0.92, 0.55);
    cairo_pattern_add_color_stop_rgb(rim, 1, gold.r, gold.g * 0.7, gold.b);
    oval(0);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);
    cairo_pattern_t* field = cairo_pattern_create_linear(0, cy - ry, 0, cy + ry);
    cairo_pattern_add_color_stop_rgb(field, 0, magenta.r, magenta.g, magenta.b);
    cairo_pattern_add_color_stop_rgb(field, 0.55, coral.r, coral.g, coral.b);
    cairo_pattern_add_color_stop_rgb(field, 1, 0.55, 0.12, 0.30);
    oval(-0.22);
    cairo_set_source(cr, field);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(field);
    cairo_clip(cr);

    // The head, in card units (8 tall): crown at 1.2, chin at 4.1, the face
    // about three quarters as deep as it is tall, with neck and shoulders.
    cairo_move_to(cr, 2.45, 5.3);
    cairo_curve_to(cr, 2.6, 4.85, 2.5, 4.5, 2.2, 4.2);    // nape
    cairo_curve_to(cr, 1.55, 3.6, 1.45, 2.2, 2.2, 1.6);   // back of the head
    cairo_curve_to(cr, 2.8, 1.1, 3.8, 1.05, 4.25, 1.75);  // crown to brow
    cairo_curve_to(cr, 4.42, 2.05, 4.45, 2.35, 4.4, 2.55);
    cairo_curve_to(cr, 4.35, 2.65, 4.38, 2.7, 4.45, 2.78);  // brow ridge
    cairo_line_to(cr, 4.82, 3.28);                          // nose
    cairo_curve_to(cr, 4.85, 3.36, 4.78, 3.42, 4.6, 3.42);
    cairo_curve_to(cr, 4.55, 3.5, 4.62, 3.55, 4.6, 3.62);  // upper lip
    cairo_curve_to(cr, 4.5, 3.66, 4.5, 3.7, 4.58, 3.76);
    cairo_curve_to(cr, 4.58, 3.85, 4.48, 3.9, 4.42, 3.92);  // lower lip
    cairo_curve_to(cr, 4.48, 4.0, 4.52, 4.08, 4.42, 4.16);  // chin
    cairo_curve_to(cr, 4.2, 4.3, 3.95, 4.3, 3.8, 4.32);     // under the jaw
    cairo_curve_to(cr, 3.75, 4.7, 3.8, 5.0, 3.95, 5.3);     // throat
    cairo_line_to(cr, 5.4, 5.8);
    cairo_line_to(cr, 5.4, 8.0);
    cairo_line_to(cr, 1.0, 8.0);
    cairo_line_to(cr, 1.2, 5.9);
    cairo_close_path(cr);
    cairo_pattern_t* relief = cairo_pattern_create_linear(1.5, 0, 5.0, 0);
    cairo_pattern_add_color_stop_rgb(relief, 0, 0.96, 0.72, 0.78);
    cairo_pattern_add_color_stop_rgb(relief, 1, blush.r, blush.g, blush.b);
    cairo_set_source(cr, relief);
    cairo_fill(cr);
    cairo_pattern_destroy(relief);
    // Hair of deep violet swept back from the brow over the crown into a
    // knot at the nape, tied with a cyan ribbon.
    cairo_move_to(cr, 4.2, 1.7);
    cairo_curve_to(cr, 3.7, 1.0, 2.6, 1.0, 2.05, 1.55);
    cairo_curve_to(cr, 1.45, 2.1, 1.4, 3.3, 1.85, 3.95);
    cairo_curve_to(cr, 2.1, 4.3, 2.45, 4.25, 2.55, 3.9);
    cairo_curve_to(cr, 2.75, 3.3, 3.0, 2.6, 3.35, 2.25);
    cairo_curve_to(cr, 3.7, 1.95, 4.0, 1.9, 4.2, 1.7);
    cairo_close_path(cr);
    set_colour(cr, {0.36, 0.10, 0.48});
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 1.75, 3.55, 0.5, 0, 2 * M_PI);
    set_colour(cr, {0.30, 0.08, 0.42});
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.13);
    cairo_move_to(cr, 2.05, 3.05);
    cairo_curve_to(cr, 2.3, 3.35, 2.4, 3.6, 2.35, 3.95);
    set_colour(cr, cyan);
    cairo_stroke(cr);
    // Curls of light along the hairline.
    cairo_set_line_width(cr, 0.05);
    for (int k = 0; k < 4; ++k) {
        cairo_move_to(cr, 3.9 - 0.45 * k, 1.45 + 0.12 * k);
        cairo_curve_to(cr, 3.5 - 0.45 * k, 1.5 + 0.2 * k, 3.2 - 0.45 * k, 1.9 + 0.3 * k, 3.0 - 0.4 * k, 2.4 + 0.35 * k);
    }
    set_colour(cr, {0.62, 0.36, 0.80});
    cairo_stroke(cr);
    // The eye, a short stroke of ink.
    cairo_set_line_width(cr, 0.07);
    cairo_move_to(cr, 4.12, 2.95);
    cairo_line_to(cr, 4.32, 2.92);
    set_colour(cr, ink);
    cairo_stroke(cr);
    // The calm band of ink behind the caption, with a gold line above it.
    cairo_rectangle(cr, 0, h * 0.64, w, h * 0.36);
    set_colour(cr, ink);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h * 0.64 - 0.08, w, 0.06);
    set_colour(cr, gold);
    cairo_fill(cr);
    cairo_reset_clip(cr);
    // Beads around the rim.
    for (int k = 0; k < 36; ++k) {
        const double a = k * 2 * M_PI / 36;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + (rx - 0.11) * std::cos(a), cy + (ry - 0.11) * std::sin(a), 0.055, 0, 2 * M_PI);
    }
    set_colour(cr, ice);
    cairo_fill(cr);
}

void draw_m4(cairo_t* cr, double w, double h)
{
    // Opaque, and shown at one tenth opacity on 91 turning cards, whose
    // overlaps tend to the picture's mean colour: so one hue family. A prism
    // flower on a violet ground: six broad petals of magenta and six narrow
    // ones of coral and gold between them, each lit from its base, around a
    // white-gold hexagonal heart, with a ring of cyan sparks.
    cairo_pattern_t* ground = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, w * 0.6);
    cairo_pattern_add_color_stop_rgb(ground, 0, 0.62, 0.06, 0.52);
    cairo_pattern_add_color_stop_rgb(ground, 1, 0.20, 0.03, 0.34);
    cairo_set_source(cr, ground);
    cairo_paint(cr);
    cairo_pattern_destroy(ground);
    const double cx = w / 2, cy = h / 2;
    auto petal = [&](double angle, double length, double width, colour base, colour tip) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, angle);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, length * 0.3, -width, length * 0.8, -width * 0.8, length, 0);
        cairo_curve_to(cr, length * 0.8, width * 0.8, length * 0.3, width, 0, 0);
        cairo_close_path(cr);
        cairo_pattern_t* light = cairo_pattern_create_linear(0, 0, length, 0);
        cairo_pattern_add_color_stop_rgb(light, 0, base.r, base.g, base.b);
        cairo_pattern_add_color_stop_rgb(light, 1, tip.r, tip.g, tip.b);
        cairo_set_source(cr, light);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(light);
        cairo_set_line_width(cr, 0.06);
        set_colour(cr, {1.0, 0.75, 0.92});
        cairo_stroke(cr);
        cairo_restore(cr);
    };
    for (int k = 0; k < 6; ++k) petal(k * M_PI / 3, 3.2, 1.1, {1.0, 0.55, 0.85}, {0.75, 0.08, 0.55});
    for (int k = 0; k < 6; ++k) petal(k * M_PI / 3 + M_PI / 6, 2.5, 0.5, gold, coral);
    cairo_set_line_width(cr, 0.14);
    for (int k = 1; k <= 2; ++k) {
        polygon_path(cr, cx, cy, 1.45 * k, 6, M_PI / 6);
        set_colour(cr, k == 1 ? gold : magenta);
        cairo_stroke(cr);
    }
    cairo_pattern_t* core = cairo_pattern_create_radial(cx, cy, 0, cx, cy, 0.8);
    cairo_pattern_add_color_stop_rgb(core, 0, 1.0, 1.0, 0.85);
    cairo_pattern_add_color_stop_rgb(core, 1, gold.r, gold.g * 0.8, gold.b);
    polygon_path(cr, cx, cy, 0.75, 6, M_PI / 6);
    cairo_set_source(cr, core);
    cairo_fill(cr);
    cairo_pattern_destroy(core);
    for (int k = 0; k < 12; ++k) {
        const double a = k * M_PI / 6 + M_PI / 12;
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + 3.35 * std::cos(a), cy + 3.35 * std::sin(a), 0.16, 0, 2 * M_PI);
    }
    set_colour(cr, cyan);
    cairo_fill(cr);
    // A hot pink border, so the clamped edges of the card read as a frame.
    cairo_set_line_width(cr, 0.22);
    set_colour(cr, {1.0, 0.45, 0.85});
    cairo_rectangle(cr, 0.25, 0.25, w - 0.5, h - 0.5);
    cairo_stroke(cr);
}

void draw_sigil(cairo_t* cr, double w, double h)
{
    // The tunnel's sign: nine cyan and magenta glyphs strung on a line of
    // light, the middle one the largest, on a plate of ink with hexagonal ends.
    const double cy = h / 2, e = h * 0.5 * std::tan(M_PI / 6);
    cairo_move_to(cr, w * 0.04 + e, 0.06);
    cairo_line_to(cr, w * 0.96 - e, 0.06);
    cairo_line_to(cr, w * 0.96, cy);
    cairo_line_to(cr, w * 0.96 - e, h - 0.06);
    cairo_line_to(cr, w * 0.04 + e, h - 0.06);
    cairo_line_to(cr, w * 0.04, cy);
    cairo_close_path(cr);
    set_colour(cr, ink);
    cairo_fill(cr);
    set_colour(cr, cyan);
    cairo_rectangle(cr, w * 0.08, cy - 0.025, w * 0.84, 0.05);
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.08);
    for (int i = 0; i < 9; ++i) {
        const double gx = w * (0.1 + 0.8 * i / 8.0);
        const int d = i < 4 ? 4 - i : i - 4;
        const double r = d == 0 ? 0.42 : 0.33 - 0.03 * d;
        set_colour(cr, d == 0 ? ice : d % 2 ? magenta : cyan);
        switch (d) {
        case 0:
            polygon_path(cr, gx, cy, r, 6, 0);
            cairo_stroke(cr);
            polygon_path(cr, gx, cy, r * 0.5, 3, -M_PI / 2);
            set_colour(cr, gold);
            cairo_fill(cr);
            break;
        case 1:
            ring_path(cr, gx, cy, r, r * 0.68);
            cairo_fill(cr);
            cairo_arc(cr, gx, cy, r * 0.24, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case 2:
            polygon_path(cr, gx, cy, r, 4, 0);
            cairo_stroke(cr);
            break;
        case 3:
            polygon_path(cr, gx, cy + r * 0.15, r, 3, -M_PI / 2);
            cairo_fill(cr);
            break;
        default:
            cairo_arc(cr, gx, cy, r * 0.5, 0, 2 * M_PI);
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
