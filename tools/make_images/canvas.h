// Shared pieces of the image generator: the palette, a small seeded random
// generator, and the conversion of a Cairo drawing into the RGB rows of a file
// for each alpha mode of the texture loader.
//
// Art direction. The demo is a night of coloured light seen through prisms.
// Ground: deep indigo and violet with teal depths, never grey. Light:
// luminous wisps of magenta and cyan over that ground, white-hot cores. The
// prisms take one sample of the cloud (its corners), a light aqua that reads
// over the dark ground; the twinkles are gold, the one warm light on every
// screen. Each scene has its own key over that ground: the title the whole
// spectrum, the field gold, the frames magenta, the wheels teal and lime, the
// rows coral, the greetings a new light per name, the chaos scarlet, the
// tunnel cyan, the finale a sunset. Type: DejaVu Sans Bold (Debian's
// fonts-dejavu-core), light letters shading from ice to a tint of the key,
// always on a plate of deep indigo ink shaped like a prism's face (a banner
// with hexagonal ends) with jewels of the key colour at its ends, so every
// word reads whatever moves behind it. Anti-aliased letter edges fall on the
// plate, inside the opaque area; only the plate's own edge meets the stencil.
#pragma once
#include <cairo.h>
#include <cstdint>
#include <vector>

struct colour {
    double r, g, b;
};

// The palette.
constexpr colour ink{0.09, 0.05, 0.24};  // plates and outlines: deep indigo
constexpr colour violet{0.30, 0.08, 0.46};
constexpr colour deep_teal{0.02, 0.26, 0.36};
constexpr colour ice{0.90, 0.97, 1.00};  // letters
constexpr colour cyan{0.30, 0.92, 1.00};
constexpr colour aqua{0.50, 0.95, 1.00};  // the prisms' tint
constexpr colour magenta{1.00, 0.26, 0.72};
constexpr colour gold{1.00, 0.78, 0.22};
constexpr colour coral{1.00, 0.46, 0.34};
constexpr colour lime{0.62, 1.00, 0.40};
constexpr colour scarlet{1.00, 0.22, 0.26};
constexpr colour blush{1.00, 0.86, 0.80};  // the cameo's relief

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
