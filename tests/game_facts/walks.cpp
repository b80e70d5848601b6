/*
 * Derives every walk from walkPath, the row first and then the column, so walkKeys, walkBytes and
 * walkIsClear agree on the cells a walk passes. `from` itself is never among them, and a walk from
 * a cell to itself passes none.
 */
#include "walks.h"

#include <stdlib.h>

#include "terminal_keys.h"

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

std::vector<std::string> walkKeys(Cell from, Cell to) {
    std::vector<std::string> k;
    Cell at = from;
    for (Cell next : walkPath(from, to)) {
        // Each step of walkPath changes x or y by one, never both, so exactly one key is pushed
        // per cell.
        if (next.x != at.x) k.push_back(next.x > at.x ? keys::right : keys::left);
        if (next.y != at.y) k.push_back(next.y > at.y ? keys::down : keys::up);
        at = next;
    }
    return k;
}

std::string walkBytes(Cell from, Cell to) {
    std::string bytes;
    for (const std::string& k : walkKeys(from, to)) bytes += k;
    return bytes;
}

// Equals the size of walkPath(from, to): one step per cell.
int walkLength(Cell from, Cell to) { return abs(to.x - from.x) + abs(to.y - from.y); }

bool walkIsClear(const Placements& field, Cell from, Cell to, const std::vector<Cell>& except) {
    for (Cell step : walkPath(from, to)) {
        bool allowed = false;
        // A cell in `except` may hold any number of items; every other cell on the way must hold
        // none.
        for (Cell e : except) allowed = allowed || e == step;
        if (!allowed && itemsAt(field, step) > 0) return false;
    }
    return true;
}

bool allApart(const Placements& field) {
    const Cell all[4] = {field.dots[0], field.dots[1], field.dots[2], field.gold};
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (all[i] == all[j]) return false;
    return true;
}

int itemsAt(const Placements& field, Cell c) {
    int n = field.gold == c ? 1 : 0;
    for (Cell d : field.dots) n += d == c ? 1 : 0;
    return n;
}
