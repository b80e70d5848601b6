// The player's walks over the field: the cells it passes from one cell to another, the keys
// that take it there, and what lies on the way.
#ifndef DOTGOLD_TEST_WALKS_H
#define DOTGOLD_TEST_WALKS_H

#include <string>
#include <vector>

#include "placements.h"

// Along the row first, then along the column: the cells stepped on, `to` included.
std::vector<Cell> walkPath(Cell from, Cell to);
// The arrow keys of that walk as a terminal sends them, one entry a key.
std::vector<std::string> walkKeys(Cell from, Cell to);
// All of them at once, as one burst of typing.
std::string walkBytes(Cell from, Cell to);
int walkLength(Cell from, Cell to);

// No item of the field other than those in `except` lies on the walk.
bool walkIsClear(const Placements& field, Cell from, Cell to, const std::vector<Cell>& except);

// The four items of the field on four cells of their own.
bool allApart(const Placements& field);

// How many of the four items lie on cell c.
int itemsAt(const Placements& field, Cell c);

#endif
