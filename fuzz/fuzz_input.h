// A fuzz target's input, read as the fields of the calls it makes.
#ifndef DOTGOLD_FUZZ_INPUT_H
#define DOTGOLD_FUZZ_INPUT_H

#include <stddef.h>
#include <stdint.h>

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
