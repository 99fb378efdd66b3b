// glibc_rand.cpp: glibc's TYPE_3 random number generator (see glibc_rand.h).
//
// The state is 34 words of history: each new word is the sum (mod 2^32) of
// the words 31 and 3 places back, and rand() returns it shifted right by one.
// Seeding fills 31 words with the Park-Miller sequence (16807 x mod 2^31 - 1),
// copies the first three after them, and throws the next 310 words away.
// Main thread only; the first call seeds with 1 when nothing did.
#include "platform/process/glibc_rand.h"

namespace {

constexpr int degree = 31;
constexpr int separation = 3;

uint32_t history[degree];  // a ring of the last 31 words
int front = separation;    // the oldest word: the one 31 places back
bool seeded = false;

uint32_t next_word()
{
    // history[front] is 31 back; 3 back is 28 places after it in the ring.
    const int back3 = (front + degree - separation) % degree;
    const uint32_t word = history[front] + history[back3];
    history[front] = word;
    front = (front + 1) % degree;
    return word;
}

}  // namespace

void glibc_rand_seed(uint32_t seed)
{
    if (seed == 0) seed = 1;
    int32_t word = int32_t(seed);
    history[0] = uint32_t(word);
    for (int i = 1; i < degree; ++i) {
        // 16807 * word mod (2^31 - 1) by Schrage's method, as glibc does it.
        const int32_t hi = word / 127773;
        const int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        history[i] = uint32_t(word);
    }
    // The first new word goes to word 3, the sum of words 3 and 0: word 3
    // stands for 31 places back, word 0 for 3 places back.
    front = separation;
    for (int i = 0; i < 10 * degree; ++i) next_word();
    seeded = true;
}

int glibc_rand()
{
    if (!seeded) glibc_rand_seed(1);
    return int(next_word() >> 1);
}
