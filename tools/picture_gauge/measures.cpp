// measures.cpp: colourfulness, luma spread, luminance contrast and the pixel
// masks they are taken over. See measures.h.
#include "measures.h"

#include <algorithm>
#include <cmath>

area_stats measure_area(const std::vector<uint8_t>& rgba, int width, int first_row, int end_row)
{
    double n = 0, rg = 0, rg2 = 0, yb = 0, yb2 = 0, y = 0, y2 = 0;
    for (int row = first_row; row < end_row; ++row)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(static_cast<size_t>(row) * width + x) * 4];
            const double r = p[0], g = p[1], b = p[2];
            const double a = r - g, c = 0.5 * (r + g) - b, l = 0.299 * r + 0.587 * g + 0.114 * b;
            n += 1;
            rg += a;
            rg2 += a * a;
            yb += c;
            yb2 += c * c;
            y += l;
            y2 += l * l;
        }
    if (n == 0) return {0, 0};
    auto spread = [n](double sum, double sum2) { return std::max(0.0, sum2 / n - (sum / n) * (sum / n)); };
    const double mean_rg = rg / n, mean_yb = yb / n;
    const double m =
        std::sqrt(spread(rg, rg2) + spread(yb, yb2)) + 0.3 * std::sqrt(mean_rg * mean_rg + mean_yb * mean_yb);
    return {m, std::sqrt(spread(y, y2))};
}

double relative_luminance(const uint8_t* rgb)
{
    auto linear = [](uint8_t v) {
        const double c = v / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb[0]) + 0.7152 * linear(rgb[1]) + 0.0722 * linear(rgb[2]);
}

double contrast_ratio(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

std::vector<uint8_t> erode(const std::vector<uint8_t>& mask, int width, int height)
{
    std::vector<uint8_t> out(mask.size(), 0);
    for (int y = 1; y + 1 < height; ++y)
        for (int x = 1; x + 1 < width; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy)
                for (int dx = -1; dx <= 1 && all; ++dx) all = mask[static_cast<size_t>(y + dy) * width + x + dx] != 0;
            out[static_cast<size_t>(y) * width + x] = all;
        }
    return out;
}

std::vector<uint8_t> ring_around(const std::vector<uint8_t>& mask, const std::vector<uint8_t>& exclude, int width,
                                 int height, int first_row, int end_row)
{
    constexpr int inner = 2, outer = 6;
    std::vector<uint8_t> near(mask.size(), 0), ring(mask.size(), 0);
    // Everything within `inner - 1` of the mask is too near; within `outer`, in reach.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!mask[static_cast<size_t>(y) * width + x]) continue;
            for (int dy = -outer; dy <= outer; ++dy)
                for (int dx = -outer; dx <= outer; ++dx) {
                    const int d2 = dx * dx + dy * dy, yy = y + dy, xx = x + dx;
                    if (d2 > outer * outer || yy < 0 || yy >= height || xx < 0 || xx >= width) continue;
                    const size_t i = static_cast<size_t>(yy) * width + xx;
                    ring[i] = 1;
                    if (d2 < inner * inner) near[i] = 1;
                }
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            ring[i] = ring[i] && !near[i] && !exclude[i] && y >= first_row && y < end_row;
        }
    return ring;
}

double mean_luminance(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& mask)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) {
            sum += relative_luminance(&rgba[i * 4]);
            ++n;
        }
    return n ? sum / n : 0.0;
}

size_t count_set(const std::vector<uint8_t>& mask)
{
    return static_cast<size_t>(std::count_if(mask.begin(), mask.end(), [](uint8_t v) { return v != 0; }));
}
