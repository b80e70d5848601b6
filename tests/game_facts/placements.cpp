#include "placements.h"

#include <stdlib.h>

#include <sstream>

Placements placementsAt(time_t t) {
    // The same calls, in the same order, as the game's set-up.
    srand((unsigned)t);
    Placements p;
    for (Cell& dot : p.dots) {
        dot.x = rand() % fieldCols + 1;
        dot.y = rand() % fieldRows + 1;
    }
    p.gold.x = rand() % fieldCols + 1;
    p.gold.y = rand() % fieldRows + 1;
    return p;
}

std::optional<time_t> findClock(const std::function<bool(const Placements&)>& want, time_t from,
                                long count, const std::function<Placements(time_t)>& field) {
    for (long i = 0; i < count; ++i)
        if (want(field(from + i))) return from + i;
    return std::nullopt;
}

std::string describe(const Placements& p) {
    std::ostringstream s;
    for (int i = 0; i < 3; ++i)
        s << "dot " << i + 1 << " (" << p.dots[i].x << "," << p.dots[i].y << ") ";
    s << "gold (" << p.gold.x << "," << p.gold.y << ")";
    return s.str();
}
