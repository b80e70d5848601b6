// The console host's entry points for the fuzz targets: a screen buffer of the input's choosing
// behind the Windows console functions, and no terminal.
#ifndef DOTGOLD_FUZZ_HOST_H
#define DOTGOLD_FUZZ_HOST_H

#include <stddef.h>
#include <stdint.h>

// A fresh buffer of at least 80 x 25 for the next input.
void resetFuzzScreen(int width, int height);

// Reads little-endian fields off the input; zero once it runs out.
struct FuzzInput {
    const uint8_t* data;
    size_t size;
    uint8_t byte() { return size ? (--size, *data++) : 0; }
    uint16_t u16() { return (uint16_t)(byte() | byte() << 8); }
    int16_t s16() { return (int16_t)u16(); }
    uint32_t u32() { return (uint32_t)u16() | (uint32_t)u16() << 16; }
    int32_t s32() { return (int32_t)u32(); }
};

#endif
