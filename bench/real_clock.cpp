#include "real_clock.h"

#include <errno.h>

#include <algorithm>

// A day: the script fits a field every few seconds (47 at most between two, over a day).
const long secondsSearched = 86400;

std::optional<KeyScript> scriptAhead(time_t now, std::optional<time_t> tried) {
    return benchmarkScript(std::max(now, tried.value_or(now)) + 1, secondsSearched);
}

std::optional<double> waitForSecond(time_t second) {
    // time() reads the kernel's coarse clock, which moves on at its tick: it may show the new
    // second some milliseconds after the precise clock does. Sleep until a millisecond into the
    // second, then look again every quarter of one.
    const timespec soon{second, 1000000};
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &soon, nullptr) == EINTR) {}
    const timespec quarter{0, 250000};
    while (time(nullptr) < second) nanosleep(&quarter, nullptr);
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (time(nullptr) != second) return std::nullopt;
    return (double)(now.tv_sec - second) * 1000 + (double)now.tv_nsec / 1e6;
}
