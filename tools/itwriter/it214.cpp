// IT 2.14 sample compression: the differences of each block, the cheapest
// sequence of bit widths for them (dynamic programming over the 17 widths),
// then the bit stream with its escape values. See it214.h for the format.
#include "it214.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr size_t block_samples = 0x4000;
constexpr int widest = 17;
constexpr long unreachable = 1L << 40;

// Whether a difference can be written at a width without being read as an
// escape value.
bool fits(int value, int width)
{
    if (width == widest) return true;
    const int half = 1 << (width - 1);
    if (width <= 6) return value > -half && value < half;  // -half is 100..0, the escape
    return value >= -half + 8 && value <= half - 9;        // the 16 values at the limits escape
}

// Bits of the escape that leaves a width.
int escape_bits(int width) { return width <= 6 ? width + 4 : width; }

struct bit_writer {
    std::vector<uint8_t> bytes;
    int used = 8;  // bits used in the last byte

    void put(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            if ((value >> i) & 1) bytes.back() |= uint8_t(1 << used);
            ++used;
        }
    }
};

// The escape from `from` to `to` (to != from).
void put_change(bit_writer& out, int from, int to)
{
    // widths above the one left are sent one lower: the current width is never named
    const int code = to < from ? to : to - 1;  // 1..16
    if (from <= 6) {
        out.put(1u << (from - 1), from);
        out.put(uint32_t(code - 1), 4);
    } else if (from < widest) {
        const uint32_t border = (1u << (from - 1)) - 9;
        out.put(border + uint32_t(code), from);
    } else {
        out.put(0x10000u | uint32_t(to - 1), widest);
    }
}

void compress_block(const int16_t* pcm, size_t count, std::vector<uint8_t>& out)
{
    std::vector<int> delta(count);
    int16_t last = 0;
    for (size_t i = 0; i < count; ++i) {
        delta[i] = int16_t(uint16_t(pcm[i]) - uint16_t(last));  // wraps like the reader's 16-bit sum
        last = pcm[i];
    }
    // cost[w]: fewest bits for the samples so far, ending at width w;
    // from[i][w]: the width before sample i when sample i is at width w
    std::vector<uint8_t> from(count * (widest + 1));
    long cost[widest + 1];
    std::fill(cost, cost + widest + 1, unreachable);
    cost[widest] = 0;
    for (size_t i = 0; i < count; ++i) {
        int best_width = widest;
        long best = unreachable;
        for (int w = 1; w <= widest; ++w)
            if (cost[w] + escape_bits(w) < best) {
                best = cost[w] + escape_bits(w);
                best_width = w;
            }
        long next[widest + 1];
        for (int w = 1; w <= widest; ++w) {
            next[w] = unreachable;
            if (!fits(delta[i], w)) continue;
            // staying is never dearer than leaving and coming back
            const bool stay = cost[w] <= best;
            next[w] = (stay ? cost[w] : best) + w;
            from[i * (widest + 1) + size_t(w)] = uint8_t(stay ? w : best_width);
        }
        std::copy(next, next + widest + 1, cost);
    }
    std::vector<uint8_t> width(count);
    int w = int(std::min_element(cost + 1, cost + widest + 1) - cost);
    for (size_t i = count; i-- > 0;) {
        width[i] = uint8_t(w);
        w = from[i * (widest + 1) + size_t(w)];
    }
    bit_writer bits;
    int current = widest;
    for (size_t i = 0; i < count; ++i) {
        if (width[i] != current) put_change(bits, current, width[i]);
        current = width[i];
        const uint32_t mask = current == widest ? 0xFFFFu : (1u << current) - 1;
        bits.put(uint32_t(delta[i]) & mask, current);
    }
    out.push_back(uint8_t(bits.bytes.size()));
    out.push_back(uint8_t(bits.bytes.size() >> 8));
    out.insert(out.end(), bits.bytes.begin(), bits.bytes.end());
}

}  // namespace

std::vector<uint8_t> it214_compress(const std::vector<int16_t>& pcm)
{
    std::vector<uint8_t> out;
    for (size_t at = 0; at < pcm.size(); at += block_samples)
        compress_block(pcm.data() + at, std::min(block_samples, pcm.size() - at), out);
    return out;
}
