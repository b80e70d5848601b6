#include "xterm_checks.h"

std::string fieldIsBlack(const Image& shot, const CellGrid& grid, const Cells& drawn) {
    std::string found;
    int cells = 0;
    for (int y = 1; y <= grid.rows; ++y)
        for (int x = 1; x <= grid.cols; ++x) {
            if (drawn.has(Cell{x, y})) continue;
            const Rect r = grid.cell(Cell{x, y});
            const int other = shot.countOther(r, black);
            if (other == 0) continue;
            if (++cells <= 8)
                found += "cell " + std::to_string(x) + "," + std::to_string(y) + ": " +
                         std::to_string(other) + " pixels not black, mostly " +
                         describe(shot.mostCommon(r)) + "\n";
        }
    if (cells == 0) return "";
    return std::to_string(cells) + " empty cells of the field are not black:\n" + found;
}

std::string textStandsOut(const Image& shot, const CellGrid& grid, Cell at, int length) {
    const Rect beside = grid.cell(Cell{at.x + length, at.y});
    const Rgb around = shot.mostCommon(beside);
    if (around != black || shot.countOther(beside, around) != 0)
        return "the cell after the text is not all black: mostly " + describe(around);
    const Rect text = grid.cells(at, length);
    const int ink = shot.countOther(text, around);
    // A line of text inks about a fifth of its cells; one drawn in the colour around it, none.
    if (ink * 10 < text.w * text.h)
        return "only " + std::to_string(ink) + " of the text's " + std::to_string(text.w * text.h) +
               " pixels differ from the black around it";
    return "";
}
