// gauge_run.h: renders the demo's frames offscreen, with the real images and
// the music clock of demo-capture, and measures them.
//
// run_gauge replays the whole timeline once with the music clock (ticks
// only) to learn every frame's clocks, then walks the frames again in order,
// keeping the twinkle rows as a capture does, and draws with the demo's own
// draw_frame:
//  - per scene, `moments` frames spread evenly from 3.5 s after its cut (or
//    the start) to the last frame before the veil of the next cut starts:
//    colourfulness and luma spread over the rows between the letterbox bars;
//  - per word card, the first frame where the card shows most (its alpha
//    times what the veil leaves): the contrast of its letters against a ring
//    2 to 6 pixels around them, and the ceiling: the same with the picture
//    replaced by white letters on the darkest plate a stencil picture may
//    have, with any picture drawn over it left out.
// The letters are found on screen by drawing the frame twice more with only
// that word's letters, once white and once near black: the pixels that
// differ by at least half the largest difference are the word's pixels.
// Those extra draws start from the same twinkle alphas and the same state of
// rand() as the frame itself (rand() runs on a state table of the gauge's,
// started as the C library's unseeded one), so they differ from it only in
// the card, and every frame is the one demo-capture draws.
// Main thread; needs the current directory to hold music.it and imgz/ and no
// OpenGL context current (it opens and closes its own 640x480 one). Failures:
// false with a message (no music, no EGL, a picture missing from the table).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct scene_measure {
    int scene;
    int moments;
    double m_worst, m_median, luma_sd_worst, luma_sd_median;
};

struct word_measure {
    std::string text;
    const char* picture;
    int scene;
    int64_t frame;
    double seconds_in_scene;  // after the scene's cut
    double shown;             // card alpha times (1 - veil)
    double contrast, ceiling;
    size_t letter_pixels, ring_pixels;
};

struct gauge_result {
    std::vector<scene_measure> scenes;  // in scene number order
    std::vector<word_measure> words;    // in word card order
};

// `scenes`: scene numbers to measure (empty: all); `words`: whether to
// measure the word cards of those scenes. `stills_dir`, when not empty, gets
// every measured frame as a PNG.
bool run_gauge(int moments, const std::vector<int>& scenes, bool words, const std::string& stills_dir,
               gauge_result& result, std::string& error);

// The targets: every scene M >= 33 and the median scene >= 45, luma spread
// >= 30 in every scene, every word >= 4.5:1 or within 10 % of its ceiling.
// Lists what misses, one line each; empty when all are met.
std::vector<std::string> missed_targets(const gauge_result& result);
double median_of(std::vector<double> v);
