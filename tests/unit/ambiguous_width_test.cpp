// Which code page 437 glyphs a terminal may draw two cells wide (East Asian Width "A"), and what
// stands for each of them there: a glyph of single width, in one cell everywhere.
#include <gtest/gtest.h>
#include <stdint.h>

#include <string>

#include "east_asian_width.h"
#include "renderer/cp437.h"

namespace {

uint32_t codePointOf(const console_host::Utf8Glyph& g) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(g.bytes);
    if (g.length == 1) return b[0];
    if (g.length == 2) return (b[0] & 0x1Fu) << 6 | (b[1] & 0x3Fu);
    return (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
}

struct Known {
    uint8_t ch;
    bool ambiguous;
    uint32_t singleWidth;  // what a terminal that draws them wide is sent
};
// The game's own glyphs, a shade of each kind, lines, letters and signs (≥ and ≤ as > and <):
// ☺ and ░ are not ambiguous, ▓ and the lines are.
const Known known[] = {
    {0x01, false, 0x263A}, {0xB2, true, 0x2591},  {0xB1, true, 0x2591}, {0xB0, false, 0x2591},
    {0xDB, true, '#'},     {0xDE, false, 0x2590}, {0xC4, true, '-'},    {0xB3, true, '|'},
    {0xC5, true, '+'},     {0xC9, true, '+'},     {0xE0, true, 'a'},    {0xE6, false, 0x00B5},
    {0x81, true, 'u'},     {0x84, false, 0x00E4}, {0x18, true, '^'},    {0xF8, true, 'o'},
    {0xF9, false, 0x2219}, {'*', false, '*'},     {'=', false, '='},    {0x04, false, 0x2666},
    {0xF2, true, '>'},     {0xF3, true, '<'},
};

TEST(AmbiguousWidth, KnownGlyphsAndWhatStandsForThem) {
    for (const Known& k : known) {
        SCOPED_TRACE("character " + std::to_string(k.ch));
        EXPECT_EQ(console_host::ambiguousWidth(console_host::cp437ToUnicode(k.ch)), k.ambiguous);
        EXPECT_EQ(codePointOf(console_host::cp437SingleWidthUtf8(k.ch)), k.singleWidth);
    }
}

// What stands for a glyph is the glyph itself where its width is not ambiguous; otherwise a
// printable ASCII character or the light shade, never itself ambiguous.
TEST(AmbiguousWidth, EveryGlyphHasOneOfSingleWidth) {
    for (int ch = 0; ch < 256; ++ch) {
        SCOPED_TRACE("character " + std::to_string(ch));
        uint32_t glyph = console_host::cp437ToUnicode((uint8_t)ch);
        uint32_t single = codePointOf(console_host::cp437SingleWidthUtf8((uint8_t)ch));
        EXPECT_FALSE(console_host::ambiguousWidth(single));
        if (!console_host::ambiguousWidth(glyph))
            EXPECT_EQ(single, glyph);
        else
            EXPECT_TRUE((single >= 0x20 && single < 0x7F) || single == 0x2591)
                << std::hex << single;
    }
}

// The table against Unicode's own list, where Debian's unicode-data has it installed.
TEST(AmbiguousWidth, AgreesWithUnicodesList) {
    if (!eastAsianWidthsListed())
        GTEST_SKIP() << eastAsianWidthFile << " is not here (Debian: unicode-data)";
    int ambiguous = 0;
    for (int ch = 0; ch < 256; ++ch) {
        uint32_t glyph = console_host::cp437ToUnicode((uint8_t)ch);
        bool listedA = ambiguousEastAsianWidth(glyph);
        ambiguous += listedA;
        EXPECT_EQ(console_host::ambiguousWidth(glyph), listedA)
            << "character " << ch << std::hex << ", U+" << glyph;
        uint32_t single = codePointOf(console_host::cp437SingleWidthUtf8((uint8_t)ch));
        EXPECT_NE(eastAsianWidthOf(single), "A")
            << "what stands for character " << ch << std::hex << ", U+" << single;
    }
    EXPECT_GT(ambiguous, 0) << "nothing of width A read from " << eastAsianWidthFile;
}

}  // namespace
