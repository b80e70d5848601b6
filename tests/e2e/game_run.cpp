/*
 * Drives one game run: each step sends bytes through the pseudo-terminal, then waits until the
 * game reads keys again or exits.
 */
#include "game_run.h"

#include "game_launch.h"

// The field and the launch both come from the one clock value.
GameRun::GameRun(time_t clock) : GameRun(clock, gameLaunch(clock)) {}

GameRun::GameRun(time_t clock, Launch launch)
    : clock_(clock), field_(placementsAt(clock)), pty_(std::move(launch)) {}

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
    return pty_.why() + "clock " + fakeTimeString(clock_) + " (" +
           std::to_string((long long)clock_) + "): " + describe(field_) + "\n";
}
