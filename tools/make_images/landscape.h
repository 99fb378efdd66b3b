// The two full pictures: the tiling cloud texture (periodic noise, raster) and
// the dusk landscape of the finale.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <vector>

void raster_cloud1(std::vector<uint8_t>& rgb, int width, int height);
void draw_japan(cairo_t* cr, double w, double h);
