#include "browser_field.h"

Placements browserPlacementsAt(time_t t) {
    // The same draws, in the same order, as the game's set-up.
    BrowserRand r;
    r.seed((unsigned)t);
    Placements p;
    for (Cell& dot : p.dots) {
        dot.x = r.next() % fieldCols + 1;
        dot.y = r.next() % fieldRows + 1;
    }
    p.gold.x = r.next() % fieldCols + 1;
    p.gold.y = r.next() % fieldRows + 1;
    return p;
}
