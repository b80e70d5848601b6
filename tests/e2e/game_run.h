// One run of the built game in an 80 x 25 pseudo-terminal, its clock frozen at a chosen second
// so that its field is known before it starts.
#ifndef DOTGOLD_E2E_GAME_RUN_H
#define DOTGOLD_E2E_GAME_RUN_H

#include <time.h>

#include <string>

#include "frozen_clock.h"
#include "game_launch.h"
#include "placements.h"
#include "pty_session.h"
#include "terminal_keys.h"

class GameRun {
public:
    // The game as gameLaunch(clock) starts it (game_launch.h).
    explicit GameRun(time_t clock);
    // launch: gameLaunch(clock), changed as a test needs (another size, more environment).
    GameRun(time_t clock, Launch launch);

    // Starts the game and waits for its first key wait. False, with why() telling, on failure.
    bool start();
    // Types keys and waits until the game waits for the next one.
    bool press(const std::string& bytes);
    // Types Escape and waits for the game to end.
    bool pressEscapeToEnd();

    PtySession& pty() { return pty_; }
    const VtermScreen& screen() const { return pty_.screen(); }
    const Placements& field() const { return field_; }
    // What went wrong, what the clock was, and the screen: for failure messages.
    std::string why() const;

private:
    time_t clock_;
    Placements field_;
    PtySession pty_;
};

#endif
