// The table of the 25 pictures: file name, texture size, the card they are
// drawn on (its width and height in model units), how the loader reads their
// alpha, and whether they go on a box card (whose texture rows run bottom to
// top, so the file is stored upside down) or on a quad (rows top to bottom).
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

enum class alpha_mode { solid, stencil, blend3 };

// Draw functions paint in card units: x from 0 to card_w, y from 0 (top) to
// card_h, whatever the texture's pixel proportions, so pictures come out right once
// stretched onto their card. Stencil pictures start transparent, the others
// black. Raster functions fill the RGB rows (top row first) themselves.
using draw_fn = void (*)(cairo_t* cr, double card_w, double card_h);
using raster_fn = void (*)(std::vector<uint8_t>& rgb, int width, int height);

struct picture {
    const char* name;
    int width, height;
    double card_w, card_h;
    alpha_mode mode;
    bool on_box;
    draw_fn draw;
    raster_fn raster;
};

const std::vector<picture>& image_table();
// The RGB rows of the file, first row first (already flipped for box cards).
std::vector<uint8_t> render_rgb(const picture& pic);
std::vector<uint8_t> render_png(const picture& pic);
// One word or line of lettering in a picture: its text and, for every texel
// in file order (as render_rgb), how much the letters cover it, 0 to 255.
struct letter_run {
    std::string text;
    std::vector<uint8_t> coverage;
};
// The lettering of `pic`, in the order it is drawn; empty for a picture
// without letters.
std::vector<letter_run> render_letter_runs(const picture& pic);
// Writes every picture as <dir>/<name>.png; false on the first failure.
bool write_images(const std::string& dir);
