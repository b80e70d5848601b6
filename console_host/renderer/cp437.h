// Code page 437, the console's OEM code page: each 8-bit character's glyph in Unicode, and its
// nearest in what a terminal without UTF-8 shows.
#ifndef DOTGOLD_CONSOLE_HOST_CP437_H
#define DOTGOLD_CONSOLE_HOST_CP437_H

#include <stdint.h>

namespace console_host {

// The glyph of an 8-bit character; 0 shows as a space, 1 as U+263A, 178 as U+2593.
uint32_t cp437ToUnicode(uint8_t ch);

// The glyph's UTF-8 form: 1 to 3 bytes.
struct Utf8Glyph {
    uint8_t length;
    char bytes[3];
};
const Utf8Glyph& cp437Utf8(uint8_t ch);

// Whether a code point's East Asian Width is ambiguous ("A" in Unicode's East Asian Width
// property), as far as the blocks that code page 437's glyphs come from: a terminal may draw such
// a character one cell wide or two (CJK terminals, xterm -cjk_width). ☺ (U+263A) is not one;
// ▓ (U+2593), the box drawing, most Greek and maths glyphs and some accented letters are.
bool ambiguousWidth(uint32_t codePoint);

// The glyph's UTF-8 form on a terminal that draws ambiguous-width characters two cells wide:
// the glyph itself where its width is not ambiguous, otherwise its nearest of single width:
// the light shade ░ for the darker ones, an ASCII character for the others. Never a DEC
// Special Graphics one: a terminal in UTF-8 draws those as the Unicode characters they stand
// for, with the same ambiguous width (xterm -cjk_width draws them two cells wide).
const Utf8Glyph& cp437SingleWidthUtf8(uint8_t ch);

// The 8-bit character whose glyph is the code point, or -1 where code page 437 has none.
int cp437FromUnicode(uint32_t codePoint);

// The character sets of a terminal that is not UTF-8, as its G0 set is designated: US ASCII
// (ESC ( B) or DEC Special Graphics (ESC ( 0). Bytes 0x20 to 0x5E show alike in both.
enum class CharacterSet : uint8_t { ascii, decGraphics, either };

// The nearest to a glyph that every VT terminal can show without UTF-8: one printable ASCII
// byte, shown in DEC Special Graphics for the shades and the box drawing, in ASCII otherwise
// (@ for the smiling faces, base letters for the accented ones).
struct VtGlyph {
    char byte;
    CharacterSet set;
};
const VtGlyph& cp437Vt(uint8_t ch);

}  // namespace console_host

#endif
