#include "windows_field.h"

#include <vector>

#include "walks.h"

namespace {

// msvcrt's rand(): seed * 214013 + 2531011 in 32 bits, bits 16 to 30 of it.
class MsvcrtRand {
public:
    explicit MsvcrtRand(unsigned seed) : state_(seed) {}
    int next() {
        state_ = state_ * 214013u + 2531011u;
        return (int)((state_ >> 16) & 0x7fff);
    }

private:
    unsigned state_;
};

bool onStatusRows(Cell c) { return c.y <= 2; }

}  // namespace

Placements windowsPlacementsAt(time_t t) {
    // The game's draws, in its order: column and row of each dot, then of the gold.
    MsvcrtRand generator((unsigned)t);
    Placements p;
    for (Cell& dot : p.dots) {
        dot.x = generator.next() % fieldCols + 1;
        dot.y = generator.next() % fieldRows + 1;
    }
    p.gold.x = generator.next() % fieldCols + 1;
    p.gold.y = generator.next() % fieldRows + 1;
    return p;
}

bool shortWalkToDotOne(const Placements& field, int maxSteps) {
    const Cell items[4] = {field.dots[0], field.dots[1], field.dots[2], field.gold};
    for (int i = 0; i < 4; ++i) {
        if (items[i] == startCell || onStatusRows(items[i])) return false;
        for (int j = i + 1; j < 4; ++j)
            if (items[i] == items[j]) return false;
    }
    Cell dot = field.dots[0];
    if (dot.y < startCell.y) return false;
    std::vector<Cell> path = walkPath(startCell, dot);
    if ((int)path.size() > maxSteps) return false;
    for (Cell c : path)
        for (int i = 1; i < 4; ++i)
            if (c == items[i]) return false;
    return true;
}
