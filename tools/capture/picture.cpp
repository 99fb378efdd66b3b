// picture.cpp: the drawn picture filtered down and set in its frame. See
// picture.h. Capture main thread.
#include "picture.h"

#include <GL/gl.h>

#include <algorithm>

PictureLayout picture_layout;

namespace {

// Output rows read from OpenGL at a time: few calls, a small buffer.
constexpr int rows_per_read = 32;

// Averages the n x n blocks of `rows` (w x n*count drawn rows, bottom row
// first, as OpenGL gives them) into `count` output rows written top-down
// from out_row (out_row is the topmost of them).
void filter_rows(const std::vector<uint8_t>& rows, int w, int n, int count, std::vector<uint8_t>& out, int out_row)
{
    const int out_width = w / n;
    const unsigned area = unsigned(n * n);
    for (int r = 0; r < count; ++r) {
        // Output row out_row + r covers drawn rows counted from the top of
        // the strip; the strip's top is its last row in memory.
        const int top = (count - 1 - r) * n;
        uint8_t* target = &out[(size_t(out_row + r) * size_t(out_width)) * 4];
        for (int x = 0; x < out_width; ++x) {
            unsigned sum[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < n; ++dy) {
                const uint8_t* p = &rows[(size_t(top + dy) * size_t(w) + size_t(x) * size_t(n)) * 4];
                for (int dx = 0; dx < n; ++dx, p += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
            }
            for (int c = 0; c < 4; ++c) target[size_t(x) * 4 + size_t(c)] = uint8_t((sum[c] + area / 2) / area);
        }
    }
}

}  // namespace

void plan_picture(int width, int height, bool wide, int factor)
{
    PictureLayout& p = picture_layout;
    p.frame_width = width;
    p.frame_height = height;
    p.picture_height = height;
    p.picture_width = wide ? height * 4 / 3 : width;
    p.picture_left = (width - p.picture_width) / 2;
    p.supersample = factor;
    p.render_width = p.picture_width * factor;
    p.render_height = p.picture_height * factor;
}

bool picture_fits_driver(std::string& error)
{
    GLint viewport[2] = {0, 0}, renderbuffer = 0;
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(0x84E8 /* GL_MAX_RENDERBUFFER_SIZE */, &renderbuffer);
    int limit = std::min(viewport[0], viewport[1]);
    if (renderbuffer > 0) limit = std::min(limit, int(renderbuffer));
    const PictureLayout& p = picture_layout;
    if (p.render_width <= limit && p.render_height <= limit) return true;
    error = "the picture drawn at " + std::to_string(p.supersample) + "x is " + std::to_string(p.render_width) + "x" +
        std::to_string(p.render_height) + ", and this OpenGL driver draws at most " + std::to_string(limit) + "x" +
        std::to_string(limit) + "; choose a smaller --supersample or --size";
    return false;
}

std::vector<uint8_t> read_picture()
{
    const PictureLayout& p = picture_layout;
    const int n = p.supersample;
    std::vector<uint8_t> out(size_t(p.picture_width) * size_t(p.picture_height) * 4);
    std::vector<uint8_t> rows;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int top = 0; top < p.picture_height; top += rows_per_read) {
        const int count = std::min(rows_per_read, p.picture_height - top);
        rows.resize(size_t(p.render_width) * size_t(count * n) * 4);
        // OpenGL counts rows from the bottom.
        const int bottom = p.render_height - (top + count) * n;
        glReadPixels(0, bottom, p.render_width, count * n, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        filter_rows(rows, p.render_width, n, count, out, top);
    }
    return out;
}

std::vector<uint8_t> frame_from_picture(const std::vector<uint8_t>& picture)
{
    const PictureLayout& p = picture_layout;
    if (p.picture_width == p.frame_width) return picture;
    std::vector<uint8_t> frame(size_t(p.frame_width) * size_t(p.frame_height) * 4, 0);
    for (size_t i = 3; i < frame.size(); i += 4) frame[i] = 255;  // opaque black pillars
    const size_t row = size_t(p.picture_width) * 4;
    for (int y = 0; y < p.frame_height; ++y)
        std::copy_n(&picture[size_t(y) * row], row,
                    &frame[(size_t(y) * size_t(p.frame_width) + size_t(p.picture_left)) * 4]);
    return frame;
}

void make_opaque(std::vector<uint8_t>& rgba)
{
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
}
