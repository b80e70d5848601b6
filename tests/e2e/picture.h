// A picture of the whole screen as a test expects it: a character and a foreground colour in
// every cell (the game never sets a background, so every cell's background is 0). Compared
// with what the terminal shows, cell by cell.
#ifndef DOTGOLD_E2E_PICTURE_H
#define DOTGOLD_E2E_PICTURE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "placements.h"
#include "vterm_screen.h"

// The glyphs the game's characters show as in code page 437.
const uint32_t smileyGlyph = 0x263A;  // the player, character 1
const uint32_t shadeGlyph = 0x2593;   // the gold burst, character 178

const int grey = 7;     // the console's start colour
const int yellow = 14;  // the gold
const int white = 15;   // left set by the gold burst

class Picture {
public:
    // A blank screen.
    Picture(int cols = 80, int rows = 25);
    // What a terminal of cols x rows shows of this picture through a console window whose
    // top-left cell is (x, y), both 0-based.
    Picture window(int x, int y, int cols, int rows) const;
    // What a terminal shows now.
    static Picture of(const VtermScreen& screen);

    // ASCII text from a 1-based cell on, as printing it there would leave it.
    void put(Cell at, const std::string& text, int fg);
    void put(Cell at, uint32_t glyph, int fg);
    void blank(Cell at) { put(at, ' ', grey); }

    // "" when the screen shows exactly this picture (a screen of another size never does);
    // otherwise the cells that differ and both pictures.
    std::string differences(const VtermScreen& screen) const;

private:
    struct Look {
        uint32_t glyph;
        int fg;
        int bg;
    };
    Look& at(int x, int y) { return cells_[(size_t)(y * cols_ + x)]; }
    const Look& at(int x, int y) const { return cells_[(size_t)(y * cols_ + x)]; }
    std::string dump() const;

    int cols_;
    int rows_;
    std::vector<Look> cells_;
};

#endif
