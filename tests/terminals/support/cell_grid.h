// Where a terminal's cells lie in a picture of its window: a window of cols x rows cells with no
// border around them (xterm -b 0) is cols cell widths wide and rows cell heights tall. Pure.
#ifndef DOTGOLD_TERMINALS_CELL_GRID_H
#define DOTGOLD_TERMINALS_CELL_GRID_H

#include <optional>

#include "image.h"
#include "placements.h"

struct CellGrid {
    Rect window;  // the window's pixels in the picture
    int cols, rows;
    int cellWidth, cellHeight;
    // A 1-based cell, as the game counts them.
    Rect cell(Cell c) const;
    // count cells from c along its row.
    Rect cells(Cell c, int count) const;
};

// Nothing when the window is not a whole number of cells in each direction.
std::optional<CellGrid> cellGrid(Rect window, int cols, int rows);

#endif
