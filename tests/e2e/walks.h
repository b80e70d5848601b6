// The player's walks over the field: the keys that take it from one cell to another, and the
// cells it passes on the way.
#ifndef DOTGOLD_E2E_WALKS_H
#define DOTGOLD_E2E_WALKS_H

#include <string>
#include <vector>

#include "placements.h"

const Cell startCell{5, 10};

// Along the row first, then along the column.
std::vector<Cell> walkPath(Cell from, Cell to);  // the cells stepped on, to included
std::string walkKeys(Cell from, Cell to);
int walkLength(Cell from, Cell to);

// No item of the field other than those in `except` lies on the walk.
bool walkIsClear(const Placements& field, Cell from, Cell to, const std::vector<Cell>& except);

// Cells of the field the status texts cover while the score has one digit.
bool underStatusText(Cell c);

// The four items of the field on four cells of their own.
bool allApart(const Placements& field);

// How many of the four items lie on cell c.
int itemsAt(const Placements& field, Cell c);

#endif
