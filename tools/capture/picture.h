// picture.h: from what OpenGL drew to the pixels of one output frame.
//
// The demo's picture is always 4:3. It is drawn at `supersample` times its
// size (render_width x render_height) and brought down by a box filter:
// each output pixel is the mean of the N x N drawn pixels it covers, every
// channel rounded to nearest. For an integer factor this is the exact
// average over the pixel's area (what a multisample resolve does, here for
// cut-outs and texture detail too), it leaves flat areas exactly as they are
// (the letterbox bars stay pure black) and it cannot ring around hard edges
// as wider filters do. The mean is taken on the stored values, as OpenGL
// blends the demo's own layers. A 16:9 frame then places the picture in its
// centre between black pillars. With factor 1 and a 4:3 frame the pixels are
// those OpenGL drew, unchanged.
//
// Capture main thread, with the offscreen context current for
// read_picture. Failures: plan_picture returns false with a message (a size
// the driver cannot draw); the rest cannot fail.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PictureLayout {
    int frame_width = 640, frame_height = 480;      // the output
    int picture_width = 640, picture_height = 480;  // the 4:3 picture within it
    int picture_left = 0;                           // width of the left pillar
    int supersample = 1;
    int render_width = 640, render_height = 480;  // what OpenGL draws
};

extern PictureLayout picture_layout;  // written by plan_picture only

// Sizes for an output of width x height (16:9 when wide) drawn at `factor`.
void plan_picture(int width, int height, bool wide, int factor);

// Whether OpenGL can draw render_width x render_height (needs the context
// open, of any size): false with a message naming the driver's limit.
bool picture_fits_driver(std::string& error);

// The picture just drawn, filtered down: picture_width x picture_height
// RGBA, top row first.
std::vector<uint8_t> read_picture();

// The picture set in its frame (the same pixels when there are no pillars).
std::vector<uint8_t> frame_from_picture(const std::vector<uint8_t>& picture);

// Every pixel's alpha set to 255, its colour kept (RGBA pixels).
void make_opaque(std::vector<uint8_t>& rgba);
