// The built game as the tests and the benchmark start it.
#ifndef DOTGOLD_TEST_GAME_LAUNCH_H
#define DOTGOLD_TEST_GAME_LAUNCH_H

#include <time.h>

#include <optional>
#include <string>

#include "pty_session.h"

// The game this build made.
extern const char* const builtGame;

// program (the built game unless said otherwise; for the built game, the one the environment's
// DOTGOLD_GAME names where it names one, such as the release's static program, whose clock cannot
// be frozen) in an 80 x 25 terminal that says it is a
// UTF-8 xterm (TERM, LC_ALL), its clock frozen at frozenAt when there is one (frozen_clock.h), else
// the real clock.
Launch gameLaunch(std::optional<time_t> frozenAt = std::nullopt,
                  const std::string& program = builtGame);

#endif
