/*
 * Builds the screen a test expects and compares it with a terminal screen. A picture is a
 * row-major grid of cells, each holding a glyph, a foreground and a background colour. It is
 * started blank, copied from a screen, or cut as a window from a larger picture. Tests then write
 * into it with 1-based cells. differences() reports a mismatch as a readable list plus both
 * screens drawn as text.
 */
#include "picture.h"

#include <sstream>

Picture::Picture(int cols, int rows)
    : cols_(cols), rows_(rows), cells_((size_t)(cols * rows), Look{' ', grey, 0}) {}

Picture Picture::of(const VtermScreen& screen) {
    Picture p(screen.cols(), screen.rows());
    // Screen coordinates are 0-based here, unlike the cells passed to put().
    for (int y = 0; y < p.rows_; ++y)
        for (int x = 0; x < p.cols_; ++x)
            p.at(x, y) =
                Look{screen.codePoint(x, y), screen.foreground(x, y), screen.background(x, y)};
    return p;
}

Picture Picture::window(int x0, int y0, int cols, int rows) const {
    Picture p(cols, rows);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) p.at(x, y) = at(x0 + x, y0 + y);
    return p;
}

void Picture::put(Cell cell, const std::string& text, int fg) {
    for (size_t i = 0; i < text.size(); ++i)
        put(Cell{cell.x + (int)i, cell.y}, (uint32_t)(unsigned char)text[i], fg);
}

void Picture::put(Cell cell, uint32_t glyph, int fg) {
    // Cells are 1-based: Cell{1, 1} is the grid's (0, 0).
    int x = cell.x - 1, y = cell.y - 1;
    // A cell off the grid is dropped without error. On 80 columns, Cell{81, 1} gives x = 80, which
    // fails x < cols_.
    if (x < 0 || y < 0 || x >= cols_ || y >= rows_) return;
    at(x, y) = Look{glyph, fg, 0};
}

std::string Picture::differences(const VtermScreen& screen) const {
    std::ostringstream d;
    // A size mismatch returns at once without comparing cells, so the result is never empty in
    // that case.
    if (screen.cols() != cols_ || screen.rows() != rows_) {
        d << "the screen is " << screen.cols() << " x " << screen.rows() << ", the picture "
          << cols_ << " x " << rows_ << "\n";
        return d.str();
    }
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
            // Every mismatch is counted, but only the first 12 are listed, which keeps the report
            // short on a badly wrong screen.
            if (shown++ < 12)
                d << "  cell (" << x + 1 << "," << y + 1 << "): want '" << utf8(want.glyph)
                  << "' fg " << want.fg << " bg " << want.bg << ", shown '" << utf8(glyph)
                  << "' fg " << fg << " bg " << bg << "\n";
        }
    // An empty string is the only signal of a match.
    if (count == 0) return "";
    std::ostringstream all;
    all << count << " cells differ:\n"
        << d.str() << "wanted:\n"
        << dump() << "shown:\n"
        << screen.dump();
    return all.str();
}

std::string Picture::dump() const {
    std::string s;
    for (int y = 0; y < rows_; ++y) {
        std::string row;
        size_t kept = 0;
        for (int x = 0; x < cols_; ++x) {
            row += utf8(at(x, y).glyph);
            // kept holds the byte length up to the last non-blank glyph, measured after utf8
            // encoding. A row "ab  " keeps 2 bytes, so trailing blanks are trimmed.
            if (at(x, y).glyph != ' ') kept = row.size();
        }
        row.resize(kept);
        s += row + "\n";
    }
    return s;
}
