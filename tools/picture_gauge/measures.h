// measures.h: the numbers the picture gauge reads off rendered frames.
//
// Pixels are RGBA, 8 bits a channel, top row first, as offscreen_render
// gives them; masks are one byte a pixel, nonzero where set. Pure functions,
// any thread; nothing fails (an empty area gives zeros).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The rows of a 640x480 frame between the letterbox bars (the bars' inner
// edges fall at rows 94.5 and 385.5; one row of margin each side).
constexpr int picture_first_row = 96, picture_end_row = 384;

struct area_stats {
    double colourfulness;  // Hasler and Suesstrunk's M, channels 0 to 255
    double luma_sd;        // standard deviation of 601 luma, 0 to 255
};

// Over rows [first_row, end_row) of a width-wide frame.
area_stats measure_area(const std::vector<uint8_t>& rgba, int width, int first_row, int end_row);

// WCAG relative luminance of an 8-bit sRGB colour, 0 to 1.
double relative_luminance(const uint8_t* rgb);
// (lighter + 0.05) / (darker + 0.05), in either order; 1 to 21.
double contrast_ratio(double l1, double l2);

// Pixels of `mask` whose eight neighbours are all set too (the frame's edge
// counts as unset).
std::vector<uint8_t> erode(const std::vector<uint8_t>& mask, int width, int height);
// Pixels at a distance from 2 to 6 pixels (Euclidean, between pixel centres)
// from the nearest pixel of `mask`, leaving out those set in `exclude` and
// those outside rows [first_row, end_row).
std::vector<uint8_t> ring_around(const std::vector<uint8_t>& mask, const std::vector<uint8_t>& exclude, int width,
                                 int height, int first_row, int end_row);
// Mean relative luminance of the frame's pixels under the mask; 0 for none.
double mean_luminance(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& mask);
size_t count_set(const std::vector<uint8_t>& mask);
