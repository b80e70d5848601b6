// Where the game puts its three dots and its gold for a given clock value: it seeds the C
// library's generator with the time in seconds and draws the eight coordinates in a fixed order.
// The tests share that C library with the game, so they can compute the field of a run before
// starting it, and pick the clock value that gives the arrangement a test needs.
#ifndef DOTGOLD_TEST_PLACEMENTS_H
#define DOTGOLD_TEST_PLACEMENTS_H

#include <time.h>

#include <functional>
#include <optional>
#include <string>

#include "cell.h"

// The field the items lie on and the player is held in: columns 1 to 60, rows 1 to 20.
const int fieldCols = 60;
const int fieldRows = 20;
// Where the player starts.
const Cell startCell{5, 10};

struct Placements {
    Cell dots[3];
    Cell gold;
};

// The field of a game started at clock value t.
Placements placementsAt(time_t t);

// The first clock value from `from` on, within `count` seconds, whose field (as `field` places
// it: this machine's game by default) satisfies want.
std::optional<time_t> findClock(const std::function<bool(const Placements&)>& want, time_t from,
                                long count,
                                const std::function<Placements(time_t)>& field = placementsAt);

std::string describe(const Placements& p);

#endif
