// Where the Windows build puts its dots and its gold for a clock value, and the short walks the
// tests take over the field.
//
// The Windows program draws from its runtime's rand(), msvcrt's linear congruential generator,
// not from this machine's C library: so its field for a clock value is computed here.
#ifndef DOTGOLD_TEST_WINDOWS_FIELD_H
#define DOTGOLD_TEST_WINDOWS_FIELD_H

#include <time.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "placements.h"

// The field of a Windows game started at clock value t.
Placements windowsPlacementsAt(time_t t);

// The first clock value from `from` on, within `count` seconds, whose field (computed by
// `field`) satisfies want.
std::optional<time_t> findClockFor(const std::function<Placements(time_t)>& field,
                                   const std::function<bool(const Placements&)>& want, time_t from,
                                   long count);

// The first clock value the tests search from, 2026-01-01 00:00:00 UTC, and how far they search.
const time_t searchFrom = 1767225600;
const long searchSpan = 5000000;

const Cell startCell{5, 10};

// The cells the player steps on from `from` to `to`, along the row first and then the column.
std::vector<Cell> walkPath(Cell from, Cell to);
// The arrow keys of that walk, as a terminal sends them, one entry a key.
std::vector<std::string> walkKeys(Cell from, Cell to);

// A field for a short game: its four items on cells of their own, off the start cell and out of
// the status texts' rows, and dot 1 reached from the start over no other item, in at most
// maxSteps steps, and from row 10 down (so the walk never crosses the Enter listing).
bool shortWalkToDotOne(const Placements& field, int maxSteps = 12);

#endif
