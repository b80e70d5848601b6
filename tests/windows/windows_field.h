// Where the Windows build puts its dots and its gold for a clock value, and the field a short
// game under Wine needs.
//
// The Windows program draws from its runtime's rand(), msvcrt's linear congruential generator,
// not from this machine's C library: so its field for a clock value is computed here.
#ifndef DOTGOLD_TEST_WINDOWS_FIELD_H
#define DOTGOLD_TEST_WINDOWS_FIELD_H

#include <time.h>

#include "placements.h"

// The field of a Windows game started at clock value t.
Placements windowsPlacementsAt(time_t t);

// A field for a short game: its four items on cells of their own, off the start cell and out of
// the status texts' rows, and dot 1 reached from the start over no other item, in at most
// maxSteps steps, and from row 10 down (so the walk never crosses the Enter listing).
bool shortWalkToDotOne(const Placements& field, int maxSteps = 12);

#endif
