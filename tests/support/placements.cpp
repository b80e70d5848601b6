/*
 * Seeds rand() with a start time to predict the dot and gold cells, searches consecutive times for
 * placements a test wants, and formats times and placements for messages.
 */
#include "placements.h"

#include <stdlib.h>

#include <sstream>

Placements placementsAt(time_t t) {
    // The same calls, in the same order, as the game's set-up.
    srand((unsigned)t);
    Placements p;
    for (Cell& dot : p.dots) {
        // Each cell takes two rand() calls, x first, so x falls in 1..60 and y in 1..20;
        // reordering these lines would change every later cell.
        dot.x = rand() % 60 + 1;
        dot.y = rand() % 20 + 1;
    }
    p.gold.x = rand() % 60 + 1;
    p.gold.y = rand() % 20 + 1;
    return p;
}

std::optional<time_t> findClock(const std::function<bool(const Placements&)>& want, time_t from,
                                long count) {
    // Tries from, from+1, up to from+count-1 and returns the first time that matches; a count of 0
    // or less gives nullopt.
    for (long i = 0; i < count; ++i)
        if (want(placementsAt(from + i))) return from + i;
    return std::nullopt;
}

std::string fakeTimeString(time_t t) {
    tm utc;
    gmtime_r(&t, &utc);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

std::string describe(const Placements& p) {
    std::ostringstream s;
    for (int i = 0; i < 3; ++i) s << "dot " << i + 1 << " (" << p.dots[i].x << "," << p.dots[i].y << ") ";
    s << "gold (" << p.gold.x << "," << p.gold.y << ")";
    return s.str();
}
