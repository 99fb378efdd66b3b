// The pictures made of shapes: light rays, twinkle ring, frame, cameo, the
// tumbling-card motif, the tunnel sigil and the glow.
#pragma once
#include <cairo.h>

// The title's banner, centred on the 10 x 5 title card, in card units: the
// title draws it and the light layers keep it clear.
constexpr double title_banner_half_w = 4.55, title_banner_half_h = 1.62;

void draw_title_light(cairo_t* cr, double w, double h);
void draw_circle(cairo_t* cr, double w, double h);
void draw_ramka(cairo_t* cr, double w, double h);
void draw_cameo(cairo_t* cr, double w, double h);
void draw_m4(cairo_t* cr, double w, double h);
void draw_sigil(cairo_t* cr, double w, double h);
void draw_blob(cairo_t* cr, double w, double h);
