// The pictures made of shapes: light rays, twinkle ring, frame, cameo, the
// tumbling-card motif, the tunnel sigil and the glow.
#pragma once
#include <cairo.h>

void draw_title_light(cairo_t* cr, double w, double h);
void draw_circle(cairo_t* cr, double w, double h);
void draw_ramka(cairo_t* cr, double w, double h);
void draw_cameo(cairo_t* cr, double w, double h);
void draw_m4(cairo_t* cr, double w, double h);
void draw_sigil(cairo_t* cr, double w, double h);
void draw_blob(cairo_t* cr, double w, double h);
