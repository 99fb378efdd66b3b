// The picture table and the rendering of one picture into file rows and bytes.
#include "image_set.h"

#include "artwork.h"
#include "canvas.h"
#include "landscape.h"
#include "lettering.h"
#include "png_io.h"

namespace {

constexpr alpha_mode solid = alpha_mode::solid;
constexpr alpha_mode stencil = alpha_mode::stencil;
constexpr alpha_mode blend3 = alpha_mode::blend3;
constexpr bool box = true;
constexpr bool quad = false;

const std::vector<picture> table = {
    {"cloud1", 256, 256, 4, 4, solid, box, nullptr, raster_cloud1},
    {"title", 512, 256, 10, 5, stencil, box, draw_title, nullptr},
    {"title_light", 256, 128, 10, 5, stencil, box, draw_title_light, nullptr},
    {"circle", 64, 64, 1, 1, stencil, box, draw_circle, nullptr},
    {"ramka", 256, 256, 6, 5, stencil, box, draw_ramka, nullptr},
    {"greet1", 256, 64, 18, 3.2, stencil, box, draw_greet1, nullptr},
    {"greet2", 256, 64, 18, 3.2, stencil, box, draw_greet2, nullptr},
    {"greet3", 256, 64, 18, 3.2, stencil, box, draw_greet3, nullptr},
    {"greet4", 256, 64, 18, 3.2, stencil, box, draw_greet4, nullptr},
    {"greet5", 256, 64, 18, 3.2, stencil, box, draw_greet5, nullptr},
    {"greet6", 256, 64, 18, 3.1, stencil, box, draw_greet6, nullptr},
    {"greet7", 256, 64, 18, 3.2, stencil, box, draw_greet7, nullptr},
    {"cameo", 256, 256, 6.6, 8, stencil, box, draw_cameo, nullptr},
    {"dmove", 256, 64, 6, 1.5, stencil, box, draw_dmove, nullptr},
    {"chaos", 256, 64, 0.8, 0.25, stencil, box, draw_chaos, nullptr},
    {"m4", 256, 256, 8, 7, solid, box, draw_m4, nullptr},
    {"notice", 256, 64, 2.5, 1, stencil, quad, draw_notice, nullptr},
    {"thebeauty", 256, 64, 4, 1, stencil, quad, draw_thebeauty, nullptr},
    {"startmove", 256, 64, 5.5, 1, stencil, quad, draw_startmove, nullptr},
    {"veryslow", 256, 64, 4.5, 1, stencil, quad, draw_veryslow, nullptr},
    {"welove", 256, 64, 15, 4.5, stencil, quad, draw_welove, nullptr},
    {"sigil", 512, 64, 8, 1, stencil, quad, draw_sigil, nullptr},
    {"japan", 1024, 512, 17, 10, solid, quad, draw_japan, nullptr},
    {"blob", 64, 64, 1, 1, blend3, quad, draw_blob, nullptr},
    {"village", 512, 64, 18, 2, stencil, quad, draw_village, nullptr},
};

std::vector<uint8_t> rasterise(const picture& pic)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pic.width, pic.height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    if (pic.mode != stencil) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_scale(cr, pic.width / pic.card_w, pic.height / pic.card_h);
    pic.draw(cr, pic.card_w, pic.card_h);
    cairo_destroy(cr);
    std::vector<uint8_t> rgb = pic.mode == stencil ? stencil_rgb(surface) : composite_rgb(surface);
    cairo_surface_destroy(surface);
    return rgb;
}

}  // namespace

const std::vector<picture>& image_table() { return table; }

std::vector<uint8_t> render_rgb(const picture& pic)
{
    std::vector<uint8_t> rgb;
    if (pic.raster) {
        rgb.assign(static_cast<size_t>(pic.width) * pic.height * 3, 0);
        pic.raster(rgb, pic.width, pic.height);
    } else {
        rgb = rasterise(pic);
    }
    if (pic.on_box) flip_rows(rgb, pic.width, pic.height);
    return rgb;
}

std::vector<uint8_t> render_png(const picture& pic) { return encode_png(render_rgb(pic), pic.width, pic.height); }

std::vector<letter_run> render_letter_runs(const picture& pic)
{
    std::vector<letter_run> runs;
    if (!pic.draw) return runs;
    std::vector<recorded_letters> recorded;
    letter_recorder = &recorded;
    rasterise(pic);
    letter_recorder = nullptr;
    for (recorded_letters& r : recorded) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, pic.width, pic.height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        cairo_set_matrix(cr, &r.matrix);
        cairo_append_path(cr, r.path);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        letter_run run{r.text, std::vector<uint8_t>(static_cast<size_t>(pic.width) * pic.height)};
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < pic.height; ++y) {
            const int file_y = pic.on_box ? pic.height - 1 - y : y;
            for (int x = 0; x < pic.width; ++x)
                run.coverage[static_cast<size_t>(file_y) * pic.width + x] = data[y * stride + x];
        }
        cairo_surface_destroy(surface);
        cairo_path_destroy(r.path);
        runs.push_back(std::move(run));
    }
    return runs;
}

bool write_images(const std::string& dir)
{
    for (const picture& pic : table)
        if (!write_file(dir + "/" + pic.name + ".png", render_png(pic))) return false;
    return true;
}
