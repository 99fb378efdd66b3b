// contact_sheet.h: the ten stills side by side, five across and two down,
// each shrunk to 320x240 by averaging, with thin black gutters.
// Capture main thread. Nothing fails: a still of the wrong size is drawn black.
#pragma once

#include <cstdint>
#include <vector>

constexpr int sheet_columns = 5, sheet_rows = 2;
constexpr int sheet_cell_width = 320, sheet_cell_height = 240, sheet_gutter = 4;
constexpr int sheet_width = sheet_columns * sheet_cell_width + (sheet_columns + 1) * sheet_gutter;
constexpr int sheet_height = sheet_rows * sheet_cell_height + (sheet_rows + 1) * sheet_gutter;

// stills: up to ten RGBA pictures of width x height, top row first, in the
// order they fill the sheet (left to right, top row first).
std::vector<uint8_t> make_contact_sheet(const std::vector<std::vector<uint8_t>>& stills, int width, int height);
