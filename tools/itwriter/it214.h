// IT 2.14 sample compression, as Impulse Tracker 2.14 stores a 16-bit sample
// whose header has the "compressed" flag (bit 3 of Flg) and no delta flag in
// Cvt. The data is a run of blocks of at most 0x4000 samples; each is a u16
// byte count and a bit stream read from the least significant bit of each
// byte up. The stream holds the difference of each sample from the one
// before it (from 0 at the start of a block, wrapping at 16 bits), each in
// the bit width the stream is at (17 at the start of a block). Escape values
// change the width: at widths 1 to 6 the value 100..0 followed by 4 bits, at
// 7 to 16 the 16 values around the signed limits, at 17 a set top bit with the
// new width in the low byte. Called by write_it (itwriter.cpp) from the caller's
// thread; pure computation, it cannot fail.
#pragma once

#include <cstdint>
#include <vector>

// One channel compressed. The widths are chosen for the fewest bits in each
// block: a shortest path over the 17 widths, sample by sample, where a width
// change costs its escape value.
std::vector<uint8_t> it214_compress(const std::vector<int16_t>& pcm);
