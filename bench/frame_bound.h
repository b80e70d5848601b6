// The fewest bytes that any renderer could send to turn what a terminal shows into another
// picture, cursor included, under the model of bench/README.md: the changed cells drawn in
// reading order with VT100 cursor moves, SGR colours, glyphs in UTF-8, and erases. No system
// calls.
#ifndef DOTGOLD_BENCH_FRAME_BOUND_H
#define DOTGOLD_BENCH_FRAME_BOUND_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

// One cell as a person sees it: its glyph, and its colours as console colour numbers (0..15;
// the terminal's default foreground is 7 and its default background 0).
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

    const ShownCell& at(int x, int y) const { return cells[(size_t)y * cols + x]; }
};

// The cell looks different: another glyph, another background, or another foreground on a
// glyph that shows one (a space shows none).
bool cellChanged(const ShownCell& before, const ShownCell& after);

// The lower bound in bytes; both screens of one size.
long frameLowerBound(const ShownScreen& before, const ShownScreen& after);

#endif
