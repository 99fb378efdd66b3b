// Shared pieces of the image generator: the palette, a small seeded random
// generator, and the conversion of a Cairo drawing into the RGB rows of a file
// for each alpha mode of the texture loader.
#pragma once
#include <cairo.h>
#include <cstdint>
#include <vector>

struct colour {
    double r, g, b;
};

// One palette for every picture: warm light for lettering, cool dusk tones.
constexpr colour ivory{1.00, 0.96, 0.88};
constexpr colour amber{1.00, 0.80, 0.50};
constexpr colour sky{0.70, 0.82, 1.00};
constexpr colour rose{1.00, 0.72, 0.76};
constexpr colour slate{0.30, 0.36, 0.56};
constexpr colour night{0.10, 0.11, 0.26};

void set_colour(cairo_t* cr, colour c, double alpha = 1.0);
colour mix(colour a, colour b, double t);

// xorshift32 with a fixed seed per picture: the same numbers on every run.
struct rng {
    uint32_t state;
};
uint32_t next_u32(rng& g);
double next_unit(rng& g);  // in [0, 1)

// A pixel that is not exact black must stay at least this bright in its
// brightest channel in stencil pictures: no dark fringe, and a margin that no
// gamma correction of the loader can round down to black.
constexpr int stencil_floor = 40;
// Coverage (of 255) from which a drawn pixel is kept in a stencil picture.
constexpr int stencil_threshold = 102;

// RGB rows (3 bytes a pixel) from an ARGB32 Cairo surface.
// Stencil: pixels with coverage below the threshold become exact black, the
// others take their full, unpremultiplied colour, lifted to the floor.
std::vector<uint8_t> stencil_rgb(cairo_surface_t* surface);
// Solid and blend3: the drawing composited over black.
std::vector<uint8_t> composite_rgb(cairo_surface_t* surface);
void flip_rows(std::vector<uint8_t>& rgb, int width, int height);
