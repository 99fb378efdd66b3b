// Lettering pictures. Text goes through Cairo paths with fixed font options
// (no hinting), so the outlines depend only on the DejaVu font files.
#include "lettering.h"

#include <cmath>
#include <cstring>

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

void draw_greeting(cairo_t* cr, const char* name, double w, double h)
{
    set_colour(cr, ivory);
    const double ink = draw_words(cr, name, w / 2, h / 2, h * 0.74, true, w - 3.4);
    set_colour(cr, amber);
    hexagon_path(cr, w / 2 - ink / 2 - 0.8, h / 2, 0.32);
    hexagon_path(cr, w / 2 + ink / 2 + 0.8, h / 2, 0.32);
    cairo_fill(cr);
}

}  // namespace

double draw_words(cairo_t* cr, const char* text, double cx, double cy, double size, bool bold, double max_w)
{
    select_font(cr, size, bold);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text, &ext);
    if (ext.width > max_w) {
        select_font(cr, size * max_w / ext.width, bold);
        cairo_text_extents(cr, text, &ext);
    }
    cairo_move_to(cr, cx - (ext.x_bearing + ext.width / 2), cy - (ext.y_bearing + ext.height / 2));
    cairo_text_path(cr, text);
    fill_letters(cr, text);
    return ext.width;
}

void draw_caption(cairo_t* cr, const char* text, double w, double h, double size_frac)
{
    set_colour(cr, ivory);
    const double ink = draw_words(cr, text, w / 2, h * 0.44, h * size_frac, false, w * 0.94);
    set_colour(cr, amber);
    cairo_rectangle(cr, w / 2 - ink * 0.4, h * 0.86, ink * 0.8, h * 0.07);
    cairo_fill(cr);
}

void draw_title(cairo_t* cr, double w, double h)
{
    cairo_pattern_t* warm = cairo_pattern_create_linear(0, h * 0.12, 0, h * 0.58);
    cairo_pattern_add_color_stop_rgb(warm, 0, ivory.r, ivory.g, ivory.b);
    cairo_pattern_add_color_stop_rgb(warm, 1, amber.r, amber.g, amber.b);
    cairo_set_source(cr, warm);
    draw_spaced(cr, "PRISM", w / 2, h * 0.36, h * 0.46, true, 0.25);
    cairo_pattern_destroy(warm);

    set_colour(cr, sky);
    draw_spaced(cr, "WEATHER", w / 2, h * 0.74, h * 0.17, false, 0.42);

    // A rule with a hexagon in the middle between the two words.
    set_colour(cr, amber);
    cairo_rectangle(cr, w * 0.16, h * 0.585, w * 0.3, h * 0.018);
    cairo_rectangle(cr, w * 0.54, h * 0.585, w * 0.3, h * 0.018);
    hexagon_path(cr, w / 2, h * 0.594, h * 0.045);
    cairo_fill(cr);
}

void draw_greet1(cairo_t* cr, double w, double h) { draw_greeting(cr, "Mesa 3D", w, h); }
void draw_greet2(cairo_t* cr, double w, double h) { draw_greeting(cr, "libopenmpt", w, h); }
void draw_greet3(cairo_t* cr, double w, double h) { draw_greeting(cr, "SDL", w, h); }
void draw_greet4(cairo_t* cr, double w, double h) { draw_greeting(cr, "freeglut", w, h); }
void draw_greet5(cairo_t* cr, double w, double h) { draw_greeting(cr, "libpng & zlib", w, h); }
void draw_greet6(cairo_t* cr, double w, double h) { draw_greeting(cr, "Cairo", w, h); }
void draw_greet7(cairo_t* cr, double w, double h) { draw_greeting(cr, "the Debian folks", w, h); }

void draw_welove(cairo_t* cr, double w, double h)
{
    set_colour(cr, ivory);
    const double ink = draw_words(cr, "we love", w / 2, h * 0.45, h * 0.6, true, w * 0.8);
    set_colour(cr, amber);
    cairo_rectangle(cr, w / 2 - ink / 2, h * 0.86, ink, h * 0.05);
    cairo_fill(cr);
}

void draw_startmove(cairo_t* cr, double w, double h) { draw_caption(cr, "it starts to move", w, h, 0.6); }
void draw_veryslow(cairo_t* cr, double w, double h) { draw_caption(cr, "very slowly", w, h, 0.6); }
void draw_notice(cairo_t* cr, double w, double h) { draw_caption(cr, "notice", w, h, 0.62); }
void draw_thebeauty(cairo_t* cr, double w, double h) { draw_caption(cr, "the beauty", w, h, 0.6); }
void draw_dmove(cairo_t* cr, double w, double h) { draw_caption(cr, "don't move", w, h, 0.55); }
void draw_village(cairo_t* cr, double w, double h) { draw_caption(cr, "goodnight, little village", w, h, 0.55); }

void draw_chaos(cairo_t* cr, double w, double h)
{
    set_colour(cr, ivory);
    draw_spaced(cr, "CHAOS", w / 2, h * 0.46, h * 0.62, true, w * 0.03);
    set_colour(cr, amber);
    cairo_rectangle(cr, w * 0.1, h * 0.86, w * 0.8, h * 0.06);
    cairo_fill(cr);
}
