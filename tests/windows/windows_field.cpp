/*
 * Judges whether a field suits a short scripted game: four distinct items clear of the start cell
 * and status rows, and dot 1 reached by a short walk over no other item.
 */
#include "windows_field.h"

#include <vector>

#include "walks.h"

namespace {

bool onStatusRows(Cell c) { return c.y <= 2; }

}  // namespace

bool shortWalkToDotOne(const Placements& field, int maxSteps) {
    const Cell items[4] = {field.dots[0], field.dots[1], field.dots[2], field.gold};
    for (int i = 0; i < 4; ++i) {
        if (items[i] == startCell || onStatusRows(items[i])) return false;
        for (int j = i + 1; j < 4; ++j)
            if (items[i] == items[j]) return false;
    }
    Cell dot = field.dots[0];
    // Dot 1 may not lie above the start cell.
    if (dot.y < startCell.y) return false;
    std::vector<Cell> path = walkPath(startCell, dot);
    if ((int)path.size() > maxSteps) return false;
    // Index 0, dot 1, is left out, since the walk ends on it.
    for (Cell c : path)
        for (int i = 1; i < 4; ++i)
            if (c == items[i]) return false;
    return true;
}
