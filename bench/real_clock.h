// The key script at the real clock, for a program whose clock cannot be frozen (one linked
// statically, which no preloaded library reaches): the game seeds its field with time() as it
// starts, so a program started just after a second begins lays out that second's field, unless
// its start slips into the next second (a loaded machine), which its first screen shows.
#ifndef DOTGOLD_BENCH_REAL_CLOCK_H
#define DOTGOLD_BENCH_REAL_CLOCK_H

#include <time.h>

#include <optional>

#include "key_script.h"

// The script of the first second whose field takes it and which has not begun at `now` (the
// second time() shows), nor is the one `tried` or before it: a second under way may end before
// the program reads the clock, and a second tried is not tried again.
std::optional<KeyScript> scriptAhead(time_t now, std::optional<time_t> tried = std::nullopt);

// Sleeps until time() shows `second`, as soon after it begins as the clock behind time() shows
// it. The milliseconds into that second on the precise real clock then; nullopt when time()
// already shows a later second (the wait began too late, or this process was held up).
std::optional<double> waitForSecond(time_t second);

#endif
