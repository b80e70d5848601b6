// What the terminal shows, as a picture of every cell and the cursor, to compare one moment of a
// run with another (before a resize and after it, in a small terminal and a large one).
#ifndef DOTGOLD_ROBUSTNESS_PICTURE_H
#define DOTGOLD_ROBUSTNESS_PICTURE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "pty_session.h"
#include "vterm_screen.h"

// Every cell's character and colours, and the cursor.
struct Picture {
    struct Look {
        uint32_t glyph;
        int fg;
        int bg;
        bool operator==(const Look& o) const {
            return glyph == o.glyph && fg == o.fg && bg == o.bg;
        }
    };
    int cols = 0;
    int rows = 0;
    std::vector<Look> cells;
    int cursorX = 0;
    int cursorY = 0;

    static Picture of(const VtermScreen& screen);
    const Look& at(int x, int y) const { return cells[(size_t)(y * cols + x)]; }
    // The cols x rows cells from (x, y), and the cursor moved with them.
    Picture part(int x, int y, int partCols, int partRows) const;
    // On a larger screen: the new cells blank.
    Picture grown(int newCols, int newRows) const;
    // "" when equal; otherwise the first cells that differ and both pictures' text.
    std::string differences(const Picture& other) const;
    std::string text() const;
};

// Reads the run's output until the screen shows exactly this picture: "" then, else how it
// differs and why the wait ended.
std::string waitForPicture(PtySession& run, const Picture& want, milliseconds deadline = patience);

#endif
