// The field a short game under Wine needs. The Windows program draws its field from msvcrt's
// rand(), not from this machine's C library: placementsAt(t, CLibrary::msvcrt) gives it.
#ifndef DOTGOLD_TEST_WINDOWS_FIELD_H
#define DOTGOLD_TEST_WINDOWS_FIELD_H

#include "placements.h"

// A field for a short game: its four items on cells of their own, off the start cell and out of
// the status texts' rows, and dot 1 reached from the start over no other item, in at most
// maxSteps steps, and from row 10 down (so the walk never crosses the Enter listing).
bool shortWalkToDotOne(const Placements& field, int maxSteps = 12);

#endif
