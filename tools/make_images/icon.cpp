// icon.cpp: the icon (see icon.h). Drawn with Cairo into an ARGB surface and
// written by Cairo's PNG writer, which stores no time stamp: the same size
// gives the same bytes on every run.
#include "icon.h"

#include <cairo.h>

#include <cmath>

#include "artwork.h"
#include "canvas.h"
#include "lettering.h"

namespace {

// The icon is drawn in the title card's units: 10 wide, and as tall.
constexpr double side = 10.0;

// A hexagon with its points left and right, centred, radius r.
void face_path(cairo_t* cr, double r)
{
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3.0, x = side / 2 + r * std::cos(a), y = side / 2 + r * std::sin(a);
        if (k == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void draw_icon(cairo_t* cr)
{
    // The face: indigo at the rim, violet towards the middle.
    const double r = side / 2;
    cairo_pattern_t* glow = cairo_pattern_create_radial(side / 2, side / 2, 0, side / 2, side / 2, r);
    cairo_pattern_add_color_stop_rgb(glow, 0, violet.r, violet.g, violet.b);
    cairo_pattern_add_color_stop_rgb(glow, 1, ink.r, ink.g, ink.b);
    face_path(cr, r);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);

    // The title's beams, inside the face, softened.
    cairo_save(cr);
    face_path(cr, r * 0.97);
    cairo_clip(cr);
    cairo_push_group(cr);
    draw_title_light(cr, side, side);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.75);
    cairo_restore(cr);

    // The title's banner across the middle, as on the title card (10 x 5).
    cairo_save(cr);
    cairo_translate(cr, 0, side / 4);
    draw_title(cr, side, side / 2);
    cairo_restore(cr);
}

}  // namespace

bool write_icon(const std::string& path, int size)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, size / side, size / side);
    draw_icon(cr);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}
