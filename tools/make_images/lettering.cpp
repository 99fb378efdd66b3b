// Lettering pictures. Text goes through Cairo paths with fixed font options
// (no hinting), so the outlines depend only on the DejaVu font files.
#include "lettering.h"

#include <cmath>
#include <cstring>

#include "artwork.h"

std::vector<recorded_letters>* letter_recorder = nullptr;

void fill_letters(cairo_t* cr, const char* text)
{
    if (letter_recorder) {
        recorded_letters r{text, {}, cairo_copy_path(cr)};
        cairo_get_matrix(cr, &r.matrix);
        letter_recorder->push_back(r);
    }
    cairo_fill(cr);
}

namespace {

void select_font(cairo_t* cr, double size, bool bold)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_set_font_size(cr, size);
}

// A small flat-topped hexagon, the ornament shared by the lettering pictures.
void hexagon_path(cairo_t* cr, double cx, double cy, double r)
{
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3.0;
        if (k == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// Fills text letter by letter with extra `spacing` between letters, centred.
void draw_spaced(cairo_t* cr, const char* text, double cx, double cy, double size, bool bold, double spacing)
{
    select_font(cr, size, bold);
    const size_t n = std::strlen(text);
    double total = 0;
    cairo_text_extents_t ext;
    for (size_t i = 0; i < n; ++i) {
        const char one[2] = {text[i], 0};
        cairo_text_extents(cr, one, &ext);
        total += ext.x_advance + (i + 1 < n ? spacing : 0);
    }
    cairo_text_extents(cr, "H", &ext);
    double x = cx - total / 2;
    const double baseline = cy - (ext.y_bearing + ext.height / 2);
    for (size_t i = 0; i < n; ++i) {
        const char one[2] = {text[i], 0};
        cairo_move_to(cr, x, baseline);
        cairo_text_path(cr, one);
        cairo_text_extents(cr, one, &ext);
        x += ext.x_advance + spacing;
    }
    fill_letters(cr, text);
}

// A plate shaped like a prism's face: a banner with hexagonal (60 degree) ends.
void plate_path(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    const double cy = (y0 + y1) / 2, e = (y1 - y0) / 2 * std::tan(M_PI / 6);
    cairo_move_to(cr, x0 + e, y0);
    cairo_line_to(cr, x1 - e, y0);
    cairo_line_to(cr, x1, cy);
    cairo_line_to(cr, x1 - e, y1);
    cairo_line_to(cr, x0 + e, y1);
    cairo_line_to(cr, x0, cy);
    cairo_close_path(cr);
}

// Letters lit from above: ice at the top of the ink box shading to `tint`.
cairo_pattern_t* letter_light(double top, double bottom, colour tint)
{
    cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(p, 0, ice.r, ice.g, ice.b);
    cairo_pattern_add_color_stop_rgb(p, 1, tint.r, tint.g, tint.b);
    return p;
}

// The house style for a card of words: the whole card an ink plate with
// hexagonal ends and a jewel of the key colour in each end, the words in
// bold, `size_frac` of the card height, lit from ice to a tint of the key.
void plated_words(cairo_t* cr, const char* text, double w, double h, double size_frac, colour key)
{
    const double y0 = h * 0.04, y1 = h * 0.96, e = (y1 - y0) / 2 * std::tan(M_PI / 6);
    plate_path(cr, w * 0.005, y0, w * 0.995, y1);
    set_colour(cr, ink);
    cairo_fill(cr);
    const double r = std::min(h * 0.16, w * 0.03), jewel_x = w * 0.005 + e + r * 0.6;
    hexagon_path(cr, jewel_x, h / 2, r);
    hexagon_path(cr, w - jewel_x, h / 2, r);
    set_colour(cr, key);
    cairo_fill(cr);
    const double room = w - 2 * (jewel_x + r + std::min(h * 0.3, w * 0.04));
    select_font(cr, h * size_frac, true);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    if (ext.width > room) {
        select_font(cr, h * size_frac * room / ext.width, true);
        cairo_text_extents(cr, text, &ext);
    }
    const double x = w / 2 - (ext.x_bearing + ext.width / 2), y = h / 2 - (ext.y_bearing + ext.height / 2);
    cairo_pattern_t* light = letter_light(h / 2 - ext.height / 2, h / 2 + ext.height / 2, mix(ice, key, 0.55));
    cairo_set_source(cr, light);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text);
    fill_letters(cr, text);
    cairo_pattern_destroy(light);
}

}  // namespace

void draw_title(cairo_t* cr, double w, double h)
{
    // The banner, an ink prism face edged with a spectrum, "PRISM" in letters
    // that break the light into its colours from left to right, "WEATHER"
    // spaced out beneath in ice.
    const double x0 = w / 2 - title_banner_half_w, x1 = w / 2 + title_banner_half_w;
    const double y0 = h / 2 - title_banner_half_h, y1 = h / 2 + title_banner_half_h;
    cairo_pattern_t* spectrum = cairo_pattern_create_linear(x0, 0, x1, 0);
    const colour bands[] = {scarlet, coral, gold, lime, cyan, {0.35, 0.45, 1.0}, {0.70, 0.30, 1.0}};
    for (int i = 0; i < 7; ++i) cairo_pattern_add_color_stop_rgb(spectrum, i / 6.0, bands[i].r, bands[i].g, bands[i].b);
    plate_path(cr, x0, y0, x1, y1);
    cairo_set_source(cr, spectrum);
    cairo_fill(cr);
    plate_path(cr, x0 + 0.12, y0 + 0.07, x1 - 0.12, y1 - 0.07);
    set_colour(cr, ink);
    cairo_fill(cr);
    cairo_pattern_destroy(spectrum);

    cairo_pattern_t* split = cairo_pattern_create_linear(w * 0.18, 0, w * 0.82, 0);
    const colour tints[] = {
        {1.0, 0.62, 0.62}, {1.0, 0.86, 0.50}, {0.78, 1.0, 0.62}, {0.58, 0.95, 1.0}, {0.84, 0.74, 1.0}};
    for (int i = 0; i < 5; ++i) cairo_pattern_add_color_stop_rgb(split, i / 4.0, tints[i].r, tints[i].g, tints[i].b);
    cairo_set_source(cr, split);
    draw_spaced(cr, "PRISM", w / 2, h * 0.41, h * 0.31, true, 0.3);
    cairo_pattern_destroy(split);
    cairo_pattern_t* light = letter_light(h * 0.645, h * 0.735, mix(ice, cyan, 0.5));
    cairo_set_source(cr, light);
    draw_spaced(cr, "WEATHER", w / 2, h * 0.69, h * 0.125, true, 0.36);
    cairo_pattern_destroy(light);
    // Three small hexagons between the two words' ends, in the spectrum's ends.
    hexagon_path(cr, x0 + 0.75, h / 2, 0.16);
    set_colour(cr, scarlet);
    cairo_fill(cr);
    hexagon_path(cr, x1 - 0.75, h / 2, 0.16);
    set_colour(cr, {0.70, 0.30, 1.0});
    cairo_fill(cr);
}

void draw_greet1(cairo_t* cr, double w, double h) { plated_words(cr, "Mesa 3D", w, h, 0.66, cyan); }
void draw_greet2(cairo_t* cr, double w, double h) { plated_words(cr, "libopenmpt", w, h, 0.66, magenta); }
void draw_greet3(cairo_t* cr, double w, double h) { plated_words(cr, "SDL", w, h, 0.66, gold); }
void draw_greet4(cairo_t* cr, double w, double h) { plated_words(cr, "freeglut", w, h, 0.66, lime); }
void draw_greet5(cairo_t* cr, double w, double h) { plated_words(cr, "libpng & zlib", w, h, 0.66, coral); }
void draw_greet6(cairo_t* cr, double w, double h) { plated_words(cr, "Cairo", w, h, 0.66, cyan); }
void draw_greet7(cairo_t* cr, double w, double h) { plated_words(cr, "Debian", w, h, 0.66, magenta); }

void draw_welove(cairo_t* cr, double w, double h) { plated_words(cr, "we love", w, h, 0.64, magenta); }
void draw_startmove(cairo_t* cr, double w, double h) { plated_words(cr, "it starts to move", w, h, 0.56, gold); }
void draw_veryslow(cairo_t* cr, double w, double h) { plated_words(cr, "very slowly", w, h, 0.56, gold); }
void draw_notice(cairo_t* cr, double w, double h) { plated_words(cr, "notice", w, h, 0.56, magenta); }
void draw_thebeauty(cairo_t* cr, double w, double h) { plated_words(cr, "the beauty", w, h, 0.56, magenta); }
void draw_dmove(cairo_t* cr, double w, double h) { plated_words(cr, "don't move", w, h, 0.56, coral); }
void draw_village(cairo_t* cr, double w, double h) { plated_words(cr, "goodnight, little village", w, h, 0.52, gold); }

void draw_chaos(cairo_t* cr, double w, double h)
{
    // Scarlet key; the letters jostle, each turned and lifted a little.
    const double y0 = h * 0.04, y1 = h * 0.96;
    plate_path(cr, w * 0.005, y0, w * 0.995, y1);
    set_colour(cr, ink);
    cairo_fill(cr);
    const double r = h * 0.15, e = (y1 - y0) / 2 * std::tan(M_PI / 6);
    hexagon_path(cr, w * 0.005 + e + r * 0.6, h / 2, r);
    hexagon_path(cr, w * 0.995 - e - r * 0.6, h / 2, r);
    set_colour(cr, scarlet);
    cairo_fill(cr);
    rng g{0xc4a05002u};
    const char* text = "CHAOS";
    select_font(cr, h * 0.5, true);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "CHAOS", &ext);
    const double spacing = w * 0.02, total = ext.x_advance + 4 * spacing;
    double x = w / 2 - total / 2;
    cairo_text_extents(cr, "H", &ext);
    const double baseline = h / 2 + ext.height / 2;
    for (int i = 0; i < 5; ++i) {
        const char one[2] = {text[i], 0};
        cairo_text_extents(cr, one, &ext);
        cairo_save(cr);
        cairo_translate(cr, x + ext.x_advance / 2, baseline - ext.height / 2 + (next_unit(g) - 0.5) * h * 0.08);
        cairo_rotate(cr, (next_unit(g) - 0.5) * 0.45);
        cairo_move_to(cr, -ext.x_advance / 2, ext.height / 2);
        cairo_text_path(cr, one);
        cairo_restore(cr);
        x += ext.x_advance + spacing;
    }
    cairo_pattern_t* light = letter_light(h * 0.2, h * 0.8, mix(gold, scarlet, 0.3));
    cairo_set_source(cr, light);
    fill_letters(cr, text);
    cairo_pattern_destroy(light);
}
