// What the page's console window must show, pixel by pixel: each cell's glyph from the site's
// own font in the cell's two colours, and the cursor, at whatever size the page draws it; and
// a screenshot held against that.
#ifndef DOTGOLD_TEST_CONSOLE_PIXELS_H
#define DOTGOLD_TEST_CONSOLE_PIXELS_H

#include <stdint.h>

#include <string>
#include <vector>

#include "page_run.h"

// The page's font (platform/web/cp437_font.py): 256 glyphs of 8 x 16 pixels and the code
// point each character shows.
struct ConsoleFont {
    uint8_t glyphs[256][16] = {};
    uint32_t codePoints[256] = {};
    // false, with why, when the file is not such a font.
    bool load(const std::string& path, std::string* why);
    bool lit(int ch, int x, int y) const { return glyphs[ch][y] & (0x80 >> x); }
};

// A screen as the console holds it: 80 x 25 cells of a character and two console colours, and
// the cursor.
struct ConsoleScreen {
    struct Cell {
        int ch = ' ';
        int fg = 7;
        int bg = 0;
    };
    std::vector<Cell> cells = std::vector<Cell>(80 * 25);
    int cursorX = 0, cursorY = 0;
    bool cursorShown = true;
    const Cell& at(int x, int y) const { return cells[(size_t)y * 80 + x]; }
};

// "" when every device pixel of the capture is what the screen shows in the font at the
// capture's size: each pixel shows the font pixel its centre falls on (the canvas is scaled
// without smoothing), the cursor's bottom rows of its cell (cursorRows of 16) inverted where
// cursorOn. Otherwise the cells that differ, with what was seen in them.
std::string pixelDifferences(const ConsoleFont& font, const ConsoleScreen& screen,
                             const Capture& capture, int cursorRows, bool cursorOn);

// "" when an on-screen key, as the screenshot shows it, is drawn in its own colours (inside its
// border only its face and its label), with its whole label inside it with room to spare, and,
// where exactGlyphs, the label is its characters' glyphs in the font at a whole number of device
// pixels to a font pixel. Otherwise what is wrong. label: code page 437 characters; ratio:
// device pixels to a CSS pixel.
std::string keyDifferences(const ConsoleFont& font, const KeyBox& key, const std::string& label,
                           double ratio, bool exactGlyphs);

#endif
