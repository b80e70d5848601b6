// What a screenshot of the game in xterm must show, cell by cell: the checks the xterm tests
// share. Each gives "" when it holds, else what it found.
#ifndef DOTGOLD_TERMINALS_XTERM_CHECKS_H
#define DOTGOLD_TERMINALS_XTERM_CHECKS_H

#include <string>

#include "cell_grid.h"
#include "gold_walk.h"
#include "image.h"

// Every cell of the window but those in `drawn` is black in every pixel: the console's field.
std::string fieldIsBlack(const Image& shot, const CellGrid& grid, const Cells& drawn);

// The text of `length` cells at `at`, followed by a blank cell, can be seen: a good share of its
// pixels differ from the blank cell's, which are all black.
std::string textStandsOut(const Image& shot, const CellGrid& grid, Cell at, int length);

// The colour most pixels of a cell are in: a shade's foreground.
inline Rgb cellColour(const Image& shot, const CellGrid& grid, Cell c) {
    return shot.mostCommon(grid.cell(c));
}

// The colour most of the burst's shades of a console colour are drawn in, each shade's colour
// read by `read`: the burst as an 80 x 25 screen holds it (burst.h).
using CellReader = Rgb (*)(const Image& shot, const CellGrid& grid, Cell c);
Rgb burstShadeColour(const Image& shot, const CellGrid& grid, int colour,
                     CellReader read = cellColour);

#endif
