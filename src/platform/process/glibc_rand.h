// glibc_rand.h: the C library's rand() sequence as glibc gives it, on any C
// library.
//
// The twinkles pick their column from rand(), never seeded. glibc's rand() is
// its TYPE_3 additive feedback generator (degree 31, separation 3) seeded with
// 1; other C libraries (emscripten's musl) give another sequence and so other
// twinkles. glibc_rand() gives glibc's values, 0 to 2^31 - 1, in glibc's order;
// glibc_rand_seed(s) starts the sequence again as srand(s) does (seed 0 counts
// as 1, as in glibc). One caller at a time (the main thread): no lock.
#pragma once

#include <cstdint>

void glibc_rand_seed(uint32_t seed);
int glibc_rand();
