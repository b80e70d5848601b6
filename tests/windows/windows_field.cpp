#include "windows_field.h"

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
        dot.x = generator.next() % 60 + 1;
        dot.y = generator.next() % 20 + 1;
    }
    p.gold.x = generator.next() % 60 + 1;
    p.gold.y = generator.next() % 20 + 1;
    return p;
}

std::optional<time_t> findClockFor(const std::function<Placements(time_t)>& field,
                                   const std::function<bool(const Placements&)>& want, time_t from,
                                   long count) {
    for (long i = 0; i < count; ++i)
        if (want(field(from + i))) return from + i;
    return std::nullopt;
}

std::vector<Cell> walkPath(Cell from, Cell to) {
    std::vector<Cell> path;
    Cell at = from;
    while (at.x != to.x) {
        at.x += at.x < to.x ? 1 : -1;
        path.push_back(at);
    }
    while (at.y != to.y) {
        at.y += at.y < to.y ? 1 : -1;
        path.push_back(at);
    }
    return path;
}

std::vector<std::string> walkKeys(Cell from, Cell to) {
    std::vector<std::string> keys;
    Cell at = from;
    for (Cell next : walkPath(from, to)) {
        if (next.x > at.x) keys.push_back("\x1b[C");
        if (next.x < at.x) keys.push_back("\x1b[D");
        if (next.y > at.y) keys.push_back("\x1b[B");
        if (next.y < at.y) keys.push_back("\x1b[A");
        at = next;
    }
    return keys;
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
