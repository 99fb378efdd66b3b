// The picture gauge: its measures on small made-up pictures, and the demo's
// frames against the targets (colourful scenes with a spread of light, words
// that stand out from what is behind them).
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "gauge_run.h"
#include "measures.h"

namespace {

// A width x height RGBA picture filled by `colour_at(x, y)`.
template <typename F> std::vector<uint8_t> picture_of(int width, int height, F colour_at)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::array<uint8_t, 3> c = colour_at(x, y);
            for (int k = 0; k < 3; ++k) rgba[(static_cast<size_t>(y) * width + x) * 4 + k] = c[k];
        }
    return rgba;
}

}  // namespace

TEST(picture_gauge, colourfulness_and_luma_spread_of_known_pictures)
{
    using rgb = std::array<uint8_t, 3>;
    struct case_ {
        const char* name;
        rgb left, right;
        double m, luma_sd;
    };
    // Halves of two colours: M = sqrt(var rg + var yb) + 0.3 |mean (rg, yb)|.
    const case_ cases[] = {
        {"grey", {90, 90, 90}, {90, 90, 90}, 0.0, 0.0},
        {"black and white", {0, 0, 0}, {255, 255, 255}, 0.0, 127.5},
        {"red and green", {255, 0, 0}, {0, 255, 0}, 255.0 + 0.3 * 127.5, 0.5 * (0.587 - 0.299) * 255},
        {"blue", {0, 0, 200}, {0, 0, 200}, 0.3 * 200.0, 0.0},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows 0 and 3 hold a colour that must not count.
        const auto pic = picture_of(8, 4, [&](int x, int y) {
            return y == 0 || y == 3 ? rgb{255, 0, 255} : x < 4 ? c.left : c.right;
        });
        const area_stats s = measure_area(pic, 8, 1, 3);
        EXPECT_NEAR(s.colourfulness, c.m, 1e-6);
        EXPECT_NEAR(s.luma_sd, c.luma_sd, 1e-6);
    }
}

TEST(picture_gauge, contrast_follows_the_wcag_luminance)
{
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0}, grey[3] = {119, 119, 119};
    EXPECT_DOUBLE_EQ(relative_luminance(white), 1.0);
    EXPECT_DOUBLE_EQ(relative_luminance(black), 0.0);
    EXPECT_NEAR(contrast_ratio(1.0, 0.0), 21.0, 1e-12);
    EXPECT_NEAR(contrast_ratio(0.0, 1.0), 21.0, 1e-12);
    // #777777 on white: the well-known 4.48:1, just short of 4.5.
    EXPECT_NEAR(contrast_ratio(relative_luminance(grey), 1.0), 4.48, 0.005);
}

TEST(picture_gauge, letters_are_eroded_and_ringed_from_2_to_6_pixels)
{
    const int w = 40, h = 40;
    std::vector<uint8_t> square(w * h, 0), none(w * h, 0);
    for (int y = 10; y < 15; ++y)
        for (int x = 10; x < 15; ++x) square[y * w + x] = 1;
    const std::vector<uint8_t> inner = erode(square, w, h);
    EXPECT_EQ(count_set(inner), 9u);
    EXPECT_TRUE(inner[12 * w + 12]);
    EXPECT_FALSE(inner[10 * w + 12]);

    const std::vector<uint8_t> ring = ring_around(square, square, w, h, 0, h);
    // Pixels straight right of the square's edge (x = 14), at distance x - 14.
    for (int x = 15; x <= 22; ++x) {
        SCOPED_TRACE(x);
        const int d = x - 14;
        EXPECT_EQ(ring[12 * w + x] != 0, d >= 2 && d <= 6);
    }
    EXPECT_FALSE(ring[12 * w + 12]) << "the letters themselves are not their ring";
    // The diagonal: (19, 19) lies 5 * sqrt 2 > 6 from the corner (14, 14).
    EXPECT_TRUE(ring[18 * w + 18]);
    EXPECT_FALSE(ring[19 * w + 19]);
    // Excluded pixels and rows outside the picture area stay out.
    std::vector<uint8_t> other(w * h, 0);
    other[12 * w + 18] = 1;
    const std::vector<uint8_t> cut = ring_around(square, other, w, h, 9, h);
    EXPECT_FALSE(cut[12 * w + 18]);
    EXPECT_TRUE(cut[12 * w + 17]);
    EXPECT_FALSE(cut[6 * w + 12]);
    EXPECT_TRUE(ring[6 * w + 12]);
}

TEST(picture_gauge, targets_are_met_exactly_at_their_bounds)
{
    // Three scenes whose medians are 40, `middle` and 50 (so the median scene
    // is `middle`) and one word; each case moves one figure just past a bound.
    struct case_ {
        const char* name;
        double m_worst, luma_sd, middle, contrast, ceiling;
        size_t letters;
        bool met;
    };
    const case_ cases[] = {
        {"all on their bounds", 33.0, 30.0, 45.0, 4.5, 21.0, 10, true},
        {"a scene below 33", 32.9, 30.0, 45.0, 4.5, 21.0, 10, false},
        {"luma spread below 30", 33.0, 29.9, 45.0, 4.5, 21.0, 10, false},
        {"median scene below 45", 33.0, 30.0, 44.9, 4.5, 21.0, 10, false},
        {"word below 4.5", 33.0, 30.0, 45.0, 4.49, 21.0, 10, false},
        {"word at 90 % of a low ceiling", 33.0, 30.0, 45.0, 3.6, 4.0, 10, true},
        {"word short of 90 % of a low ceiling", 33.0, 30.0, 45.0, 3.59, 4.0, 10, false},
        {"word with no letter pixel", 33.0, 30.0, 45.0, 9.0, 21.0, 0, false},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        gauge_result r;
        r.scenes.push_back({1, 2, c.m_worst, 40.0, c.luma_sd, 40.0});
        r.scenes.push_back({2, 2, 40.0, c.middle, 40.0, 40.0});
        r.scenes.push_back({3, 2, 40.0, 50.0, 40.0, 40.0});
        word_measure w{};
        w.text = "word";
        w.picture = "title";
        w.contrast = c.contrast;
        w.ceiling = c.ceiling;
        w.letter_pixels = c.letters;
        w.ring_pixels = 100;
        r.words.push_back(w);
        EXPECT_EQ(missed_targets(r).empty(), c.met);
    }
}

// The demo's own frames, a few moments per scene, against the targets.
TEST(picture_gauge, the_demo_is_colourful_and_its_words_stand_out)
{
    ASSERT_EQ(chdir(DEMO_SOURCE_DIR "/data"), 0);
    gauge_result result;
    std::string error;
    ASSERT_TRUE(run_gauge(2, {}, true, "", result, error)) << error;
    EXPECT_EQ(result.scenes.size(), 10u);
    EXPECT_GE(result.words.size(), 17u);
    for (const std::string& missed : missed_targets(result)) ADD_FAILURE() << missed;
}
