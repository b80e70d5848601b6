// Moving the player and checking, after each key, the whole screen against what one pass of the
// game does to it: the cell left is blanked, the status texts are printed, the player is drawn
// on its new cell; nothing else changes.
#ifndef DOTGOLD_E2E_STEPS_H
#define DOTGOLD_E2E_STEPS_H

#include <gtest/gtest.h>

#include <string>

#include "game_run.h"
#include "game_screens.h"

// What the screen `before` becomes after a move from `from` to `to` (the same cell when the
// move was pushed back at the field's edge) that leaves the status texts at `after`.
Picture afterMove(Picture before, Cell from, Cell to, Progress after, int fg);

// Presses key, which must move the player from `from` to `to`.
::testing::AssertionResult step(GameRun& run, const std::string& key, Cell from, Cell to,
                                Progress after, int fg);

// Walks from `from` to `to`, one checked step at a time, along the row first. The status texts
// show `during` until the last step, and `arrival` after it.
::testing::AssertionResult walk(GameRun& run, Cell from, Cell to, Progress during, Progress arrival,
                                int fg);

#endif
