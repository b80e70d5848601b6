// Every one of the 256 characters as a terminal shows it, read back through libvterm: its code
// page 437 glyph on a UTF-8 terminal; on one without UTF-8, its nearest in printable ASCII or
// DEC Special Graphics, in one byte below 128, that shows the same kind of shape.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>

#include <map>
#include <string>

#include "renderer/cp437.h"
#include "renderer/renderer.h"
#include "vterm_screen.h"

namespace {

using console_host::TerminalAbilities;

// What a terminal shows for one character, drawn by the renderer on the top-left cell.
struct Shown {
    uint32_t glyph;
    std::string bytes;  // the frame's bytes
};
Shown draw(uint8_t ch, bool utf8) {
    TerminalAbilities abilities;
    abilities.utf8 = utf8;
    console_host::ScreenBuffer buffer(80, 25);
    buffer.setCell(0, 0, console_host::Cell{ch, 0, 7});
    buffer.setCursor(1, 0);
    console_host::Renderer renderer(abilities);
    std::string out;
    renderer.render(buffer, console_host::View{0, 0, 80, 25}, out);
    VtermScreen terminal(80, 25, utf8);
    terminal.feed(out);
    return Shown{terminal.codePoint(0, 0), out};
}

// The arms of the box-drawing glyphs code page 437 has: up, down, left, right.
enum : int { U = 1, D = 2, L = 4, R = 8 };
const std::map<uint32_t, int> arms = {
    {0x2500, L | R},     {0x2502, U | D},         {0x250C, D | R},         {0x2510, D | L},
    {0x2514, U | R},     {0x2518, U | L},         {0x251C, U | D | R},     {0x2524, U | D | L},
    {0x252C, D | L | R}, {0x2534, U | L | R},     {0x253C, U | D | L | R}, {0x2550, L | R},
    {0x2551, U | D},     {0x2552, D | R},         {0x2553, D | R},         {0x2554, D | R},
    {0x2555, D | L},     {0x2556, D | L},         {0x2557, D | L},         {0x2558, U | R},
    {0x2559, U | R},     {0x255A, U | R},         {0x255B, U | L},         {0x255C, U | L},
    {0x255D, U | L},     {0x255E, U | D | R},     {0x255F, U | D | R},     {0x2560, U | D | R},
    {0x2561, U | D | L}, {0x2562, U | D | L},     {0x2563, U | D | L},     {0x2564, D | L | R},
    {0x2565, D | L | R}, {0x2566, D | L | R},     {0x2567, U | L | R},     {0x2568, U | L | R},
    {0x2569, U | L | R}, {0x256A, U | D | L | R}, {0x256B, U | D | L | R}, {0x256C, U | D | L | R},
};
// The shades and blocks all show as DEC's checkerboard.
bool isShadeOrBlock(uint32_t cp) { return cp >= 0x2580 && cp <= 0x2593; }
const uint32_t checkerboard = 0x2592;

// Characters whose nearest is known by heart: the game's own, the arrows, some letters, and
// the signs DEC Special Graphics has (libvterm draws its less and greater than or equal as
// the slanted U+2A7D and U+2A7E).
const std::map<int, uint32_t> nearest8Bit = {
    {0x00, ' '},    {0x01, '@'},    {0x02, '@'},    {0x04, 0x25C6}, {0x07, 0x00B7}, {0x18, '^'},
    {0x19, 'v'},    {0x1A, '>'},    {0x1B, '<'},    {0x80, 'C'},    {0x82, 'e'},    {0x9A, 'U'},
    {0x9C, 0x00A3}, {0xA4, 'n'},    {0xE1, 'B'},    {0xE3, 0x03C0}, {0xF1, 0x00B1}, {0xF2, 0x2A7E},
    {0xF3, 0x2A7D}, {0xF8, 0x00B0}, {0xF9, 0x00B7}, {0xFA, 0x00B7}, {0xFD, '2'},    {0xFF, ' '},
};
// Code page 437's glyph for some: a check of the table itself, at the characters that matter.
const std::map<int, uint32_t> utf8Glyph = {
    {0x00, ' '},    {0x01, 0x263A}, {0x2A, '*'},    {0x3D, '='},    {0x7F, 0x2302},
    {0xB2, 0x2593}, {0xC4, 0x2500}, {0xDB, 0x2588}, {0xE1, 0x00DF}, {0xFE, 0x25A0},
};

class Glyph : public ::testing::TestWithParam<int> {};

TEST_P(Glyph, ShowsItsCodePage437GlyphInUtf8) {
    const uint8_t ch = (uint8_t)GetParam();
    const uint32_t cp437 = console_host::cp437ToUnicode(ch);
    EXPECT_EQ(draw(ch, true).glyph, cp437);
    auto known = utf8Glyph.find(ch);
    if (known != utf8Glyph.end()) {
        EXPECT_EQ(cp437, known->second);
    }
}

TEST_P(Glyph, ShowsItsNearestWithoutUtf8) {
    const uint8_t ch = (uint8_t)GetParam();
    const uint32_t cp437 = console_host::cp437ToUnicode(ch);
    const Shown shown = draw(ch, false);
    for (unsigned char b : shown.bytes)
        ASSERT_LT(b, 0x80) << "a byte a terminal takes as a C1 control";
    const console_host::VtGlyph& vt = console_host::cp437Vt(ch);
    ASSERT_GE(vt.byte, 0x20);
    ASSERT_LT(vt.byte, 0x7F);

    if (ch >= 0x20 && ch < 0x7F) {
        EXPECT_EQ(shown.glyph, ch) << "ASCII shows as itself";
    } else if (arms.count(cp437)) {
        auto same = arms.find(shown.glyph);
        ASSERT_NE(same, arms.end()) << "U+" << std::hex << cp437 << " shows as no line";
        EXPECT_EQ(same->second, arms.at(cp437))
            << "U+" << std::hex << cp437 << " shows as U+" << shown.glyph << ", with other arms";
    } else if (isShadeOrBlock(cp437)) {
        EXPECT_EQ(shown.glyph, checkerboard);
    } else {
        EXPECT_TRUE((shown.glyph >= 0x20 && shown.glyph < 0x7F) || nearest8Bit.count(ch))
            << "U+" << std::hex << cp437 << " shows as U+" << shown.glyph;
    }
    auto known = nearest8Bit.find(ch);
    if (known != nearest8Bit.end()) {
        EXPECT_EQ(shown.glyph, known->second);
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, Glyph, ::testing::Range(0, 256),
                         [](const ::testing::TestParamInfo<int>& info) {
                             char name[8];
                             snprintf(name, sizeof name, "0x%02X", info.param);
                             return std::string(name);
                         });

}  // namespace
