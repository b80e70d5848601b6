/*
 * A Picture is a grid of looks (glyph, foreground, background) held row by row, with a cursor that
 * of copies from a screen. Tests put the wanted texts on a blank picture, take the shown screen
 * with of, and compare with differences, which gives "" or a report of the differing cells
 * followed by both screens as text; waitForPicture repeats that comparison until it matches or the
 * deadline passes.
 */
#include "picture.h"

#include <sstream>

Picture::Picture(int cols, int rows)
    : cols_(cols),
      rows_(rows),
      cells_((size_t)(cols * rows), Look{' ', startForeground, startBackground}) {}

Picture Picture::of(const VtermScreen& screen) {
    Picture p(screen.cols(), screen.rows());
    for (int y = 0; y < p.rows_; ++y)
        for (int x = 0; x < p.cols_; ++x)
            p.at(x, y) =
                Look{screen.codePoint(x, y), screen.foreground(x, y), screen.background(x, y)};
    p.cursorKnown_ = true;
    p.cursorX_ = screen.cursorX();
    p.cursorY_ = screen.cursorY();
    return p;
}

// The cursor moves by the same offset as the cells: at (10,5) in a part taken from (8,3), it is at
// (2,2).
Picture Picture::part(int x0, int y0, int cols, int rows) const {
    Picture p(cols, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) p.at(x, y) = at(x0 + x, y0 + y);
    p.cursorKnown_ = cursorKnown_;
    p.cursorX_ = cursorX_ - x0;
    p.cursorY_ = cursorY_ - y0;
    return p;
}

// Cells past the old size keep the blank start look; the cursor stays where it was.
Picture Picture::grown(int cols, int rows) const {
    Picture g(cols, rows);
    for (int y = 0; y < rows_; ++y)
        for (int x = 0; x < cols_; ++x) g.at(x, y) = at(x, y);
    g.cursorKnown_ = cursorKnown_;
    g.cursorX_ = cursorX_;
    g.cursorY_ = cursorY_;
    return g;
}

void Picture::put(Cell cell, const std::string& text, int fg) {
    for (size_t i = 0; i < text.size(); ++i)
        put(Cell{cell.x + (int)i, cell.y}, (uint32_t)(unsigned char)text[i], fg);
}

void Picture::put(Cell cell, uint32_t glyph, int fg) {
    // Cells are 1-based here and 0-based in the grid; one outside the picture is ignored, and
    // every put cell gets the start background.
    int x = cell.x - 1, y = cell.y - 1;
    if (x < 0 || y < 0 || x >= cols_ || y >= rows_) return;
    at(x, y) = Look{glyph, fg, startBackground};
}

std::string Picture::differences(const VtermScreen& screen) const {
    std::ostringstream d;
    if (screen.cols() != cols_ || screen.rows() != rows_) {
        d << "the screen is " << screen.cols() << " x " << screen.rows() << ", the picture "
          << cols_ << " x " << rows_ << "\n";
        return d.str();
    }
    // Only the first 12 differing cells are listed, but count takes all of them for the report's
    // first line.
    int shown = 0, count = 0;
    for (int y = 0; y < rows_; ++y)
        for (int x = 0; x < cols_; ++x) {
            const Look& want = at(x, y);
            uint32_t glyph = screen.codePoint(x, y);
            int fg = screen.foreground(x, y), bg = screen.background(x, y);
            // A blank shows no foreground: only its background counts.
            bool same = glyph == want.glyph && bg == want.bg && (glyph == ' ' || fg == want.fg);
            if (same) continue;
            ++count;
            if (shown++ < 12)
                d << "  cell (" << x + 1 << "," << y + 1 << "): want '" << utf8(want.glyph)
                  << "' fg " << want.fg << " bg " << want.bg << ", shown '" << utf8(glyph)
                  << "' fg " << fg << " bg " << bg << "\n";
        }
    if (count == 0) return "";
    std::ostringstream all;
    all << count << " cells differ:\n"
        << d.str() << "wanted:\n"
        << text() << "shown:\n"
        << screen.dump();
    return all.str();
}

// Cells are compared whole with ==, with no exception for blanks, and reported 0-based, the first
// 8 of them; cursors count only when both pictures know theirs.
std::string Picture::differences(const Picture& o) const {
    std::ostringstream d;
    if (cols_ != o.cols_ || rows_ != o.rows_) {
        d << "size " << cols_ << "x" << rows_ << " vs " << o.cols_ << "x" << o.rows_ << "\n";
    } else {
        int shown = 0;
        for (int y = 0; y < rows_; ++y)
            for (int x = 0; x < cols_; ++x)
                if (!(at(x, y) == o.at(x, y)) && shown++ < 8)
                    d << "cell (" << x << "," << y << "): U+" << std::hex << at(x, y).glyph
                      << std::dec << " fg " << at(x, y).fg << " bg " << at(x, y).bg << " vs U+"
                      << std::hex << o.at(x, y).glyph << std::dec << " fg " << o.at(x, y).fg
                      << " bg " << o.at(x, y).bg << "\n";
        bool cursorsKnown = cursorKnown_ && o.cursorKnown_;
        if (cursorsKnown && (cursorX_ != o.cursorX_ || cursorY_ != o.cursorY_))
            d << "cursor (" << cursorX_ << "," << cursorY_ << ") vs (" << o.cursorX_ << ","
              << o.cursorY_ << ")\n";
    }
    if (d.str().empty()) return "";
    return d.str() + "one:\n" + text() + "other:\n" + o.text();
}

std::string Picture::text() const {
    std::string s;
    for (int y = 0; y < rows_; ++y) {
        std::string row;
        size_t kept = 0;
        for (int x = 0; x < cols_; ++x) {
            row += utf8(at(x, y).glyph);
            // kept is the byte length up to the last non-blank glyph, so trailing blanks are cut
            // and a blank row becomes an empty line.
            if (at(x, y).glyph != ' ') kept = row.size();
        }
        row.resize(kept);
        s += row + "\n";
    }
    return s;
}

std::string waitForPicture(PtySession& run, const Picture& want, milliseconds deadline) {
    std::string difference;
    if (run.waitFor(
            [&](const VtermScreen& s) {
                // Keeps the last difference found, so a timeout reports how the screen still
                // differed, followed by run.why().
                difference = want.differences(Picture::of(s));
                return difference.empty();
            },
            deadline))
        return "";
    return difference.empty() ? run.why() : difference + run.why();
}
