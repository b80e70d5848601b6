// The lower bound on small pictures whose cheapest drawing can be worked out by hand.
#include "frame_bound.h"

#include <gtest/gtest.h>

namespace {

const uint32_t smile = 0x263A;  // 3 bytes in UTF-8
const uint32_t shade = 0x2593;  // 3 bytes

// A blank screen drawn in the console's colours, which the terminal still draws in.
ShownScreen blank() {
    ShownScreen s;
    s.cols = 80;
    s.rows = 25;
    s.cells.assign(80 * 25, ShownCell{' ', 7, 0});
    s.penFg = 7;
    s.penBg = 0;
    return s;
}

void put(ShownScreen& s, int x, int y, uint32_t cp, int fg = 7, int bg = 0) {
    s.cells[(size_t)y * s.cols + x] = ShownCell{cp, fg, bg};
}

void cursor(ShownScreen& s, int x, int y) {
    s.cursorX = x;
    s.cursorY = y;
}

TEST(FrameLowerBound, NothingChangedCostsNothing) {
    ShownScreen s = blank();
    put(s, 3, 4, 'A', 14, 1);
    cursor(s, 0, 10);
    EXPECT_EQ(frameLowerBound(s, s), 0);
}

TEST(FrameLowerBound, TheForegroundOfABlankDoesNotShow) {
    ShownScreen before = blank(), after = blank();
    put(after, 3, 3, ' ', 12, 0);
    EXPECT_FALSE(cellChanged(before.at(3, 3), after.at(3, 3)));
    EXPECT_EQ(frameLowerBound(before, after), 0);
}

TEST(FrameLowerBound, CursorOnlyTakesTheCheapestMove) {
    ShownScreen before = blank(), after = blank();
    cursor(before, 0, 10);
    cursor(after, 0, 11);
    EXPECT_EQ(frameLowerBound(before, after), 1);  // LF
    cursor(after, 30, 2);
    EXPECT_EQ(frameLowerBound(before, after), 7);  // ESC [ 3 ; 3 1 H
}

// The game's move to the right: from the cursor at column 1 of the row below, up one row and
// four columns on (ESC M, ESC [ 4 C), a blank and the player, then CR LF.
TEST(FrameLowerBound, PlayerMoveRight) {
    ShownScreen before = blank(), after = blank();
    put(before, 4, 9, smile);
    cursor(before, 0, 10);
    put(after, 5, 9, smile);
    cursor(after, 0, 10);
    EXPECT_EQ(frameLowerBound(before, after), 6 + 1 + 3 + 2);
}

// The first glyph finds the colour it needs already set; the second needs ESC [ 9 1 m.
TEST(FrameLowerBound, NeighboursInTwoColours) {
    ShownScreen before = blank(), after = blank();
    before.penFg = 14;
    put(after, 0, 0, 'A', 14);
    put(after, 1, 0, 'B', 12);
    cursor(after, 2, 0);
    EXPECT_EQ(frameLowerBound(before, after), 1 + 5 + 1);
}

TEST(FrameLowerBound, ScreenGoneBlankIsOneErase) {
    ShownScreen before = blank(), after = blank();
    for (ShownCell& c : before.cells) c = ShownCell{'A', 7, 0};
    EXPECT_EQ(frameLowerBound(before, after), 3);
}

TEST(FrameLowerBound, CursorShownOrHidden) {
    ShownScreen before = blank(), after = blank();
    after.cursorVisible = false;
    EXPECT_EQ(frameLowerBound(before, after), 6);  // ESC [ ? 2 5 l
}

// A row of shade glyphs in colours 0 to 15 over and over, the pen light grey: 3 bytes of glyph
// for each, a colour change of 5 bytes before each (ESC [ 3 0 m ... ESC [ 9 7 m), and from the
// end of the row, waiting to wrap, CR LF to the row below.
TEST(FrameLowerBound, BurstRow) {
    ShownScreen before = blank(), after = blank();
    for (int x = 0; x < 80; ++x) put(after, x, 0, shade, x % 16);
    cursor(after, 0, 1);
    EXPECT_EQ(frameLowerBound(before, after), 80 * 3 + 80 * 5 + 2);
}

// The terminal's own colours are no console colour: both are set, ESC [ 3 7 ; 4 0 m.
TEST(FrameLowerBound, ThePenOfTheTerminalsOwnColoursIsSetFirst) {
    ShownScreen before = blank(), after = blank();
    before.penFg = before.penBg = terminalDefaultColour;
    put(after, 0, 0, 'A');
    cursor(after, 1, 0);
    EXPECT_EQ(frameLowerBound(before, after), 8 + 1);
}

// From a terminal of which nothing is known: a reset with the background (ESC [ ; 4 0 m), the
// cursor home and the screen erased (ESC [ H ESC [ J), the cursor shown (ESC [ ? 2 5 h).
TEST(FrameLowerBound, NothingKnownMeansResetEraseAndShowTheCursor) {
    ShownScreen before = blank(), after = blank();
    before.known = false;
    EXPECT_EQ(frameLowerBound(before, after), 6 + 3 + 3 + 6);
    // With a glyph on row 10: the reset sets its foreground too (ESC [ ; 3 7 ; 4 0 m), ESC [ 2 J
    // where the cursor is, then an absolute move there (ESC [ 1 0 ; 2 1 H) and the glyph.
    put(after, 20, 9, 'A');
    cursor(after, 21, 9);
    EXPECT_EQ(frameLowerBound(before, after), 9 + 4 + 8 + 1 + 6);
}

// Handing the terminal back is ESC [ m ESC [ ? 2 5 h, even when nothing changed.
TEST(FrameLowerBound, HandingBackResetsTheColoursAndShowsTheCursor) {
    ShownScreen before = blank(), after = blank();
    after.handedBack = true;
    EXPECT_EQ(frameLowerBound(before, after), 9);
    // Without UTF-8, ESC ( B too.
    before.utf8 = after.utf8 = false;
    EXPECT_EQ(frameLowerBound(before, after), 12);
}

// Without UTF-8 each glyph is a byte; a shade needs DEC Special Graphics (ESC ( 0), lower-case
// letters need ASCII back (ESC ( B), and capitals and digits show alike in both.
TEST(FrameLowerBound, WithoutUtf8GlyphsAreBytesInTheirCharacterSet) {
    ShownScreen before = blank(), after = blank();
    before.utf8 = after.utf8 = false;
    before.characterSet = 0;
    const uint32_t checkerboard = 0x2592;
    put(after, 0, 0, checkerboard);
    put(after, 1, 0, 'A');
    put(after, 2, 0, 'b');
    cursor(after, 3, 0);
    EXPECT_EQ(frameLowerBound(before, after), 3 + 1 + 1 + 3 + 1);
    // Already in DEC Special Graphics: only the way back is paid.
    before.characterSet = 1;
    EXPECT_EQ(frameLowerBound(before, after), 1 + 1 + 3 + 1);
    // Not known: either may be held (up to a designation of slack).
    before.characterSet = -1;
    EXPECT_EQ(frameLowerBound(before, after), 1 + 1 + 3 + 1);
}

}  // namespace
