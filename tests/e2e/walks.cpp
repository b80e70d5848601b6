/*
 * Plans walks across the field and answers questions about item positions. walkPath and walkKeys
 * both move along the row first, then along the column, so the keys and the cells they pass stay
 * in step. walkIsClear, allApart and itemsAt let tests pick fields through findClock predicates.
 */
#include "walks.h"

#include <stdlib.h>

#include "game_run.h"

// The start cell is not included. When from equals to, the path is empty.
std::vector<Cell> walkPath(Cell from, Cell to) {
    std::vector<Cell> path;
    Cell c = from;
    while (c.x != to.x) {
        c.x += to.x > c.x ? 1 : -1;
        path.push_back(c);
    }
    while (c.y != to.y) {
        c.y += to.y > c.y ? 1 : -1;
        path.push_back(c);
    }
    return path;
}

// Only one of each pair of loops runs, matching walkPath's horizontal-then-vertical order.
std::string walkKeys(Cell from, Cell to) {
    std::string k;
    for (int i = from.x; i < to.x; ++i) k += keys::right;
    for (int i = from.x; i > to.x; --i) k += keys::left;
    for (int i = from.y; i < to.y; ++i) k += keys::down;
    for (int i = from.y; i > to.y; --i) k += keys::up;
    return k;
}

int walkLength(Cell from, Cell to) { return abs(to.x - from.x) + abs(to.y - from.y); }

bool walkIsClear(const Placements& field, Cell from, Cell to, const std::vector<Cell>& except) {
    for (Cell step : walkPath(from, to)) {
        bool allowed = false;
        for (Cell e : except) allowed = allowed || e == step;
        // The target may be exempted through except. Any other item on the way makes the walk
        // unclear.
        if (!allowed && itemsAt(field, step) > 0) return false;
    }
    return true;
}

bool underStatusText(Cell c) {
    // "items.numberOfDots = 0" and "Score: 0" in row 1, "Have gold == 0" in row 2.
    return (c.y == 1 && (c.x <= 22 || (c.x >= 50 && c.x <= 57))) || (c.y == 2 && c.x <= 14);
}

bool allApart(const Placements& field) {
    const Cell all[4] = {field.dots[0], field.dots[1], field.dots[2], field.gold};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (all[i] == all[j]) return false;
    return true;
}

int itemsAt(const Placements& field, Cell c) {
    // Items can share a cell, so the count ranges from 0 to 4.
    int n = field.gold == c ? 1 : 0;
    for (Cell d : field.dots) n += d == c ? 1 : 0;
    return n;
}
