// Where the game in the web page puts its dots and its gold for a clock value. The page's
// program draws from its own C library's rand() (Emscripten's, musl's 64-bit linear
// congruential generator), not from this machine's: so its field is computed here.
#ifndef DOTGOLD_TEST_BROWSER_FIELD_H
#define DOTGOLD_TEST_BROWSER_FIELD_H

#include <stdint.h>
#include <time.h>

#include "placements.h"

// The generator of the page's C library, one state per game.
class BrowserRand {
public:
    void seed(unsigned s) { state_ = s - 1; }
    int next() {
        state_ = 6364136223846793005ULL * state_ + 1;
        return (int)(state_ >> 33);
    }

private:
    uint64_t state_ = 0;
};

// The field of a game in the page started at clock value t.
Placements browserPlacementsAt(time_t t);

#endif
