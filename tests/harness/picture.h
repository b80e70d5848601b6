// A picture of the whole screen: a character and its colours in every cell, and the cursor
// where it is known. Drawn by a test as it expects the screen (put, blank), or read from what a
// terminal shows (of), then compared: a drawn picture with the terminal, or one moment of a run
// with another (before a resize and after it, in a small terminal and a large one).
#ifndef DOTGOLD_TEST_PICTURE_H
#define DOTGOLD_TEST_PICTURE_H

#include <stdint.h>

#include <string>
#include <vector>

#include "cell.h"
#include "pty_session.h"
#include "vterm_screen.h"

class Picture {
public:
    struct Look {
        uint32_t glyph;
        int fg;
        int bg;
        bool operator==(const Look& o) const {
            return glyph == o.glyph && fg == o.fg && bg == o.bg;
        }
    };
    // A blank cell of the console as it starts: a space, light grey on black.
    static const int startForeground = 7;
    static const int startBackground = 0;

    // A blank screen, the cursor not known.
    Picture(int cols = 80, int rows = 25);
    // What a terminal shows now: every cell and the cursor.
    static Picture of(const VtermScreen& screen);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    // 0-based cell.
    const Look& at(int x, int y) const { return cells_[(size_t)(y * cols_ + x)]; }
    // 0-based; meaningful only for a picture read from a terminal (or made from one).
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }

    // What a terminal of cols x rows shows of this picture through a console window whose
    // top-left cell is (x, y), both 0-based: those cells, and the cursor moved with them.
    Picture part(int x, int y, int cols, int rows) const;
    // The same on a larger screen: the new cells blank, the cursor where it was.
    Picture grown(int cols, int rows) const;

    // ASCII text from a 1-based cell on, as printing it there would leave it (on black).
    void put(Cell at, const std::string& text, int fg);
    void put(Cell at, uint32_t glyph, int fg);
    void blank(Cell at) { put(at, ' ', startForeground); }

    // This picture as a test drew it against what the terminal shows: "" when every cell is as
    // drawn (a blank's foreground cannot be seen, so only its background counts; a screen of
    // another size never matches); otherwise the cells that differ and both pictures.
    std::string differences(const VtermScreen& screen) const;
    // Two moments' pictures: "" when every cell's character and colours and the cursor (where
    // both know it) are the same; otherwise the first cells that differ and both pictures' text.
    std::string differences(const Picture& other) const;
    // The characters, one line a row, each without its trailing blanks.
    std::string text() const;

private:
    Look& at(int x, int y) { return cells_[(size_t)(y * cols_ + x)]; }

    int cols_;
    int rows_;
    std::vector<Look> cells_;
    bool cursorKnown_ = false;
    int cursorX_ = 0;
    int cursorY_ = 0;
};

// Reads the run's output until the screen shows exactly this picture (differences(Picture)):
// "" then, else how it differs and why the wait ended.
std::string waitForPicture(PtySession& run, const Picture& want, milliseconds deadline = patience);

#endif
