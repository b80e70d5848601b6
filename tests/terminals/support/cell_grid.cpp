/*
 * Maps the 1-based cells of a borderless terminal window to pixel rectangles. cellGrid accepts
 * only a window that splits evenly into cells.
 */
#include "cell_grid.h"

Rect CellGrid::cell(Cell c) const { return cells(c, 1); }

Rect CellGrid::cells(Cell c, int count) const {
    // Cell (1,1) starts at the window's own corner.
    return Rect{window.x + (c.x - 1) * cellWidth, window.y + (c.y - 1) * cellHeight,
                count * cellWidth, cellHeight};
}

std::optional<CellGrid> cellGrid(Rect window, int cols, int rows) {
    if (cols <= 0 || rows <= 0 || window.w <= 0 || window.h <= 0 || window.w % cols != 0 ||
        window.h % rows != 0)
        return std::nullopt;
    return CellGrid{window, cols, rows, window.w / cols, window.h / rows};
}
