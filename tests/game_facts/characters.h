// The characters the game draws with, and the glyphs of code page 437 a UTF-8 terminal shows
// for the two that are not ASCII.
#ifndef DOTGOLD_TEST_CHARACTERS_H
#define DOTGOLD_TEST_CHARACTERS_H

#include <stdint.h>

const unsigned char playerCharacter = 1;
const unsigned char shadeCharacter = 178;  // the gold's burst
const char dotCharacter = '*';
const char goldCharacter = '=';

const uint32_t smileyGlyph = 0x263A;  // the player
const uint32_t shadeGlyph = 0x2593;   // a dark shade

#endif
