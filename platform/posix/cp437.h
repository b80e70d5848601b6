// Code page 437, the console's OEM code page: each 8-bit character's glyph in Unicode.
#ifndef DOTGOLD_HOST_CP437_H
#define DOTGOLD_HOST_CP437_H

#include <stdint.h>

namespace host {

// The glyph of an 8-bit character; 0 shows as a space, 1 as U+263A, 178 as U+2593.
uint32_t cp437ToUnicode(uint8_t ch);

// The glyph's UTF-8 form: 1 to 3 bytes.
struct Utf8Glyph {
    uint8_t length;
    char bytes[3];
};
const Utf8Glyph& cp437Utf8(uint8_t ch);

// The 8-bit character whose glyph is the code point, or -1 where code page 437 has none.
int cp437FromUnicode(uint32_t codePoint);

}  // namespace host

#endif
