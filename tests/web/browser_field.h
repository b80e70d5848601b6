// Where the game in the web page puts its dots and its gold for a clock value. The page's
// program draws from its own C library's rand() (Emscripten's), not from this machine's: the
// placements of game_facts give its field.
#ifndef DOTGOLD_TEST_BROWSER_FIELD_H
#define DOTGOLD_TEST_BROWSER_FIELD_H

#include <time.h>

#include "c_library_rand.h"
#include "placements.h"

// The generator of the page's C library, one state per game.
using BrowserRand = EmscriptenRand;

// The field of a game in the page started at clock value t.
Placements browserPlacementsAt(time_t t);

#endif
