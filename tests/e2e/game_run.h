// One run of the built game in a pseudo-terminal (80 x 25 unless told otherwise), its clock
// frozen at a chosen second so that its field is known before it starts.
#ifndef DOTGOLD_E2E_GAME_RUN_H
#define DOTGOLD_E2E_GAME_RUN_H

#include <time.h>

#include <string>

#include "placements.h"
#include "pty_session.h"
#include "terminal_keys.h"

// The first clock value the tests search from: 2026-01-01 00:00:00 UTC.
const time_t searchFrom = 1767225600;
// How far they search: about two months of seconds.
const long searchSpan = 5000000;

class GameRun {
public:
    explicit GameRun(time_t clock, int cols = 80, int rows = 25);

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
