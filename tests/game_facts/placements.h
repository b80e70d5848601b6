// Where the game puts its three dots and its gold for a given clock value: it seeds its C
// library's generator with the time in seconds and draws the eight coordinates in a fixed order.
// So the tests can compute the field of a run before starting it, and pick the clock value that
// gives the arrangement a test needs, for the game on this machine's C library and for the
// builds whose C library draws otherwise (c_library_rand.h).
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

// The C library whose rand() the game draws from: this machine's (the native build), msvcrt
// (the Windows build), Emscripten's (the web page).
enum class CLibrary { thisMachine, msvcrt, emscripten };

// The field of a game started at clock value t.
Placements placementsAt(time_t t, CLibrary library = CLibrary::thisMachine);

using Wanted = std::function<bool(const Placements&)>;
using FieldAt = std::function<Placements(time_t)>;

// The first clock value from `from` on, within `count` seconds, whose field (as the game on that
// C library places it, or as `field` gives it) satisfies want.
std::optional<time_t> findClock(const Wanted& want, time_t from, long count,
                                CLibrary library = CLibrary::thisMachine);
std::optional<time_t> findClock(const Wanted& want, time_t from, long count, const FieldAt& field);

std::string describe(const Placements& p);

#endif
