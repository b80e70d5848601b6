// The fewest bytes that any renderer could send to turn what a terminal shows into another
// picture, cursor included, under the model of bench/README.md: the changed cells drawn in
// reading order with VT100 cursor moves, SGR colours (always as colours, never the terminal's
// defaults), glyphs in UTF-8, and erases. No system calls.
#ifndef DOTGOLD_BENCH_FRAME_BOUND_H
#define DOTGOLD_BENCH_FRAME_BOUND_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "vterm_screen.h"

// The colour of a cell or of the pen that is the terminal's own default, not a console colour:
// as libvterm, which the screens are read back from, gives it.
const int terminalDefaultColour = VtermScreen::terminalDefault;

// One cell as a person sees it: its glyph, and its colours as console colour numbers (0..15),
// or terminalDefaultColour.
struct ShownCell {
    uint32_t codePoint;
    int fg;
    int bg;
};

struct ShownScreen {
    int cols = 0;
    int rows = 0;
    std::vector<ShownCell> cells;  // row after row
    int cursorX = 0;
    int cursorY = 0;
    bool cursorVisible = true;
    // The colours the terminal draws in from here on: a frame after this one starts from them.
    int penFg = terminalDefaultColour;
    int penBg = terminalDefaultColour;
    // The terminal takes UTF-8; otherwise each glyph is one byte, shown in ASCII or in DEC
    // Special Graphics, whichever G0 holds: characterSet, 0 for ASCII, 1 for DEC Special
    // Graphics, -1 where it is not known.
    bool utf8 = true;
    int characterSet = -1;
    // false for the terminal as a program finds it: what it shows, where its cursor is, the
    // colours and attributes it draws in and whether its cursor shows are all unknown, so a
    // frame from here must draw or erase every cell, move the cursor absolutely first, reset
    // the attributes in its first SGR and set the cursor's visibility.
    bool known = true;
    // The frame that ends here hands the terminal back: its own colours (SGR 0, ESC [ m), the
    // ASCII set without UTF-8 (ESC ( B) and the cursor shown (ESC [ ? 2 5 h), whatever this
    // screen shows, since what else has written to the terminal meanwhile is not known.
    bool handedBack = false;

    const ShownCell& at(int x, int y) const { return cells[(size_t)y * cols + x]; }
};

// The cell looks different: another glyph, another background, or another foreground on a
// glyph that shows one (a space shows none).
bool cellChanged(const ShownCell& before, const ShownCell& after);

// The lower bound in bytes; both screens of one size.
long frameLowerBound(const ShownScreen& before, const ShownScreen& after);

#endif
