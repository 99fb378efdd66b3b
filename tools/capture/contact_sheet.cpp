// contact_sheet.cpp: the ten stills on one sheet. See contact_sheet.h.
// Capture main thread.
#include "contact_sheet.h"

#include <cstddef>

namespace {

// Shrinks one still into its cell: every cell pixel is the mean of the
// block of still pixels it covers.
void put_cell(std::vector<uint8_t>& sheet, const std::vector<uint8_t>& still, int width, int height, int left, int top)
{
    if (still.size() != size_t(width) * size_t(height) * 4) return;
    for (int y = 0; y < sheet_cell_height; ++y) {
        const int y0 = y * height / sheet_cell_height, y1 = (y + 1) * height / sheet_cell_height;
        for (int x = 0; x < sheet_cell_width; ++x) {
            const int x0 = x * width / sheet_cell_width, x1 = (x + 1) * width / sheet_cell_width;
            unsigned sum[3] = {0, 0, 0};
            const unsigned count = unsigned((y1 - y0) * (x1 - x0));
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    const uint8_t* p = &still[(size_t(sy) * size_t(width) + size_t(sx)) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            uint8_t* out = &sheet[(size_t(top + y) * sheet_width + size_t(left + x)) * 4];
            for (int c = 0; c < 3; ++c) out[c] = uint8_t((sum[c] + count / 2) / count);
            out[3] = 255;
        }
    }
}

}  // namespace

std::vector<uint8_t> make_contact_sheet(const std::vector<std::vector<uint8_t>>& stills, int width, int height)
{
    std::vector<uint8_t> sheet(size_t(sheet_width) * sheet_height * 4, 0);
    for (size_t i = 3; i < sheet.size(); i += 4) sheet[i] = 255;  // opaque black gutters
    for (size_t i = 0; i < stills.size() && i < size_t(sheet_columns) * sheet_rows; ++i) {
        const int column = int(i) % sheet_columns, row = int(i) / sheet_columns;
        put_cell(sheet, stills[i], width, height, sheet_gutter + column * (sheet_cell_width + sheet_gutter),
                 sheet_gutter + row * (sheet_cell_height + sheet_gutter));
    }
    return sheet;
}
