/*
 * Takes a snapshot of every cell and the cursor from a VtermScreen, row by row, so that two
 * moments of a run can be compared. Cells are stored in row-major order, and at() finds a cell at
 * y * cols + x, so every constructor sets cols before filling cells. waitForPicture takes a fresh
 * snapshot on each check of the screen until differences() returns "".
 */
#include "picture.h"

#include <sstream>

Picture Picture::of(const VtermScreen& screen) {
    Picture p;
    p.cols = screen.cols();
    p.rows = screen.rows();
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x)
            p.cells.push_back(
                {screen.codePoint(x, y), screen.foreground(x, y), screen.background(x, y)});
    p.cursorX = screen.cursorX();
    p.cursorY = screen.cursorY();
    return p;
}

Picture Picture::part(int x0, int y0, int partCols, int partRows) const {
    Picture p;
    p.cols = partCols;
    p.rows = partRows;
    for (int y = y0; y < y0 + partRows; ++y)
        for (int x = x0; x < x0 + partCols; ++x) p.cells.push_back(at(x, y));
    // The cursor keeps its place on the screen, measured from the new origin. For example, a
    // cursor at (5,3) in a part starting at (2,1) becomes (3,2).
    p.cursorX = cursorX - x0;
    p.cursorY = cursorY - y0;
    return p;
}

Picture Picture::grown(int newCols, int newRows) const {
    Picture g = *this;
    g.cols = newCols;
    g.rows = newRows;
    // New cells are blank (a space, colours 7 and 0), and the old cells are copied to the top-left
    // using the new row width. The cursor is left where it was.
    g.cells.assign((size_t)(newCols * newRows), Look{' ', 7, 0});
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) g.cells[(size_t)(y * newCols + x)] = at(x, y);
    return g;
}

std::string Picture::text() const {
    std::string s;
    for (int y = 0; y < rows; ++y) {
        std::string row;
        size_t kept = 0;
        for (int x = 0; x < cols; ++x) {
            uint32_t g = at(x, y).glyph;
            row += utf8(g);
            // Marks the byte length just after the last non-space, so that trailing blanks are cut
            // from the row.
            if (g != ' ') kept = row.size();
        }
        row.resize(kept);
        s += row + "\n";
    }
    return s;
}

std::string Picture::differences(const Picture& o) const {
    std::ostringstream d;
    if (cols != o.cols || rows != o.rows) {
        d << "size " << cols << "x" << rows << " vs " << o.cols << "x" << o.rows << "\n";
    } else {
        int shown = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                if (!(at(x, y) == o.at(x, y)) && shown++ < 8)
                    d << "cell (" << x << "," << y << "): U+" << std::hex << at(x, y).glyph
                      << std::dec << " fg " << at(x, y).fg << " bg " << at(x, y).bg << " vs U+"
                      << std::hex << o.at(x, y).glyph << std::dec << " fg " << o.at(x, y).fg
                      << " bg " << o.at(x, y).bg << "\n";
        if (cursorX != o.cursorX || cursorY != o.cursorY)
            d << "cursor (" << cursorX << "," << cursorY << ") vs (" << o.cursorX << ","
              << o.cursorY << ")\n";
    }
    if (d.str().empty()) return "";
    return d.str() + "one:\n" + text() + "other:\n" + o.text();
}

std::string waitForPicture(PtySession& run, const Picture& want, milliseconds deadline) {
    std::string difference;
    if (run.waitFor(
            [&](const VtermScreen& s) {
                difference = want.differences(Picture::of(s));
                return difference.empty();
            },
            deadline))
        return "";
    // Holds the result of the last comparison. It is empty only if no check ran, and then only the
    // reason the wait ended is returned.
    return difference.empty() ? run.why() : difference + run.why();
}
