// Contact sheet: reads the files back (not the in-memory drawing), so it shows
// exactly what the loader gets.
#include "contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image_set.h"
#include "png_io.h"

namespace {

constexpr int columns = 5, tile_w = 320, tile_h = 236, pic_w = 300, pic_h = 192;

// An ARGB surface with the loader's alpha for `mode`, rows put upright.
cairo_surface_t* texture_surface(const std::vector<uint8_t>& rgb, int w, int h, alpha_mode mode, bool upside_down)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y) {
        const int src_y = upside_down ? h - 1 - y : y;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(src_y) * w + x) * 3];
            uint32_t a = 255;
            if (mode == alpha_mode::stencil) a = (p[0] | p[1] | p[2]) ? 255 : 0;
            if (mode == alpha_mode::blend3) a = (p[0] + p[1] + p[2]) / 3;
            const uint32_t v = a << 24 | (p[0] * a / 255) << 16 | (p[1] * a / 255) << 8 | (p[2] * a / 255);
            std::memcpy(data + y * stride + 4 * x, &v, 4);
        }
    }
    cairo_surface_mark_dirty(s);
    return s;
}

}  // namespace

bool write_contact_sheet(const std::string& imgz_dir, const std::string& out_path)
{
    const auto& table = image_table();
    const int rows = (static_cast<int>(table.size()) + columns - 1) / columns;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, columns * tile_w, rows * tile_h);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.08);
    cairo_paint(cr);

    cairo_surface_t* cloud = nullptr;
    bool ok = true;
    for (size_t i = 0; i < table.size(); ++i) {
        const picture& pic = table[i];
        std::vector<uint8_t> bytes, rgb;
        int w = 0, h = 0;
        if (!read_file(imgz_dir + "/" + pic.name + ".png", bytes) || !decode_png(bytes, rgb, w, h)) {
            std::fprintf(stderr, "contact sheet: cannot read %s\n", pic.name);
            ok = false;
            continue;
        }
        cairo_surface_t* tex = texture_surface(rgb, w, h, pic.mode, pic.on_box);
        if (i == 0) cloud = cairo_surface_reference(tex);
        const double scale = std::min(pic_w / pic.card_w, pic_h / pic.card_h);
        const double dw = pic.card_w * scale, dh = pic.card_h * scale;
        const double x0 = (i % columns) * tile_w + (tile_w - dw) / 2;
        const double y0 = (i / columns) * tile_h + 8 + (pic_h - dh) / 2;

        cairo_save(cr);
        cairo_rectangle(cr, x0, y0, dw, dh);
        cairo_clip(cr);
        if (pic.mode != alpha_mode::solid && cloud) {
            // The background layer: the cloud at 0.6 over black.
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
            cairo_set_source_surface(cr, cloud, x0, y0);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_REPEAT);
            cairo_paint_with_alpha(cr, 0.6);
        }
        cairo_translate(cr, x0, y0);
        cairo_scale(cr, dw / w, dh / h);
        cairo_set_source_surface(cr, tex, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(tex);

        char label[96];
        std::snprintf(label, sizeof label, "%s  %dx%d  %s", pic.name, w, h, pic.on_box ? "box" : "quad");
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 13);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, (i % columns) * tile_w + 10, (i / columns + 1) * tile_h - 14);
        cairo_show_text(cr, label);
    }
    if (cloud) cairo_surface_destroy(cloud);
    cairo_destroy(cr);
    ok = cairo_surface_write_to_png(sheet, out_path.c_str()) == CAIRO_STATUS_SUCCESS && ok;
    cairo_surface_destroy(sheet);
    return ok;
}
