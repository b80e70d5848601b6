#include "game_run.h"

#include <stdlib.h>

namespace {

std::string withExisting(const char* name, const std::string& add, char separator) {
    const char* now = getenv(name);
    return std::string(name) + "=" + (now && *now ? std::string(now) + separator : "") + add;
}

std::vector<std::string> environmentAt(time_t clock) {
    return {
        withExisting("LD_PRELOAD", FAKETIME_LIBRARY, ':'),
        "FAKETIME=" + fakeTimeString(clock),
        // The host's pause after a lone ESC is timed on the monotonic clock: it must run.
        "FAKETIME_DONT_FAKE_MONOTONIC=1",
        // libfaketime reads its absolute time as local time.
        "TZ=UTC",
        // A UTF-8 terminal that terminfo knows, whatever the tests' own environment says.
        "TERM=xterm-256color",
        "LC_ALL=C.UTF-8",
        // AddressSanitizer wants to be the first library loaded, and libfaketime is.
        withExisting("ASAN_OPTIONS", "verify_asan_link_order=0", ':'),
    };
}

}  // namespace

GameRun::GameRun(time_t clock, int cols, int rows)
    : clock_(clock),
      field_(placementsAt(clock)),
      pty_(DOTGOLD_PROGRAM, {DOTGOLD_PROGRAM}, environmentAt(clock), cols, rows) {}

bool GameRun::start() { return pty_.start() && pty_.waitIdle(); }

bool GameRun::press(const std::string& bytes) {
    pty_.send(bytes);
    return pty_.waitIdle();
}

bool GameRun::pressEscapeToEnd() {
    pty_.send(keys::escape);
    return pty_.waitExit();
}

std::string GameRun::why() const {
    return pty_.error() + "\nclock " + fakeTimeString(clock_) + " (" + std::to_string((long long)clock_) +
           "): " + describe(field_) + "\nscreen:\n" + pty_.screen().dump();
}
