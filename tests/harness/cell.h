// A 1-based screen cell, as a console program counts them (column 1 is the leftmost).
#ifndef DOTGOLD_TEST_CELL_H
#define DOTGOLD_TEST_CELL_H

struct Cell {
    int x;
    int y;
};

inline bool operator==(Cell a, Cell b) { return a.x == b.x && a.y == b.y; }
inline bool operator!=(Cell a, Cell b) { return !(a == b); }

#endif
