// The generators behind rand() of the C libraries the game is built on, where they are not this
// machine's: each seeded as srand(seed) seeds it, then drawn from as rand() draws. Header only,
// so that a library preloaded into the native game can take one as its srand and rand.
#ifndef DOTGOLD_TEST_C_LIBRARY_RAND_H
#define DOTGOLD_TEST_C_LIBRARY_RAND_H

#include <stdint.h>

// msvcrt's (the Windows program's): seed * 214013 + 2531011 in 32 bits, bits 16 to 30 of it.
class MsvcrtRand {
public:
    void seed(unsigned s) { state_ = s; }
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return (int)((state_ >> 16) & 0x7fff);
    }

private:
    unsigned state_ = 1;
};

// Emscripten's (the web page's, musl's): a 64-bit linear congruential generator, its top 31
// bits.
class EmscriptenRand {
public:
    void seed(unsigned s) { state_ = s - 1; }
    int next() {
        state_ = 6364136223846793005ULL * state_ + 1;
        return (int)(state_ >> 33);
    }

private:
    uint64_t state_ = 0;
};

#endif
