// What the robustness tests share beyond the runner (pty_session.h): the game on a field that
// keeps out of the way, the game as a job of a shell, and the terminal state a way out must
// leave behind.
#ifndef DOTGOLD_ROBUSTNESS_RUNS_H
#define DOTGOLD_ROBUSTNESS_RUNS_H

#include <sys/types.h>
#include <time.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_launch.h"
#include "pty_session.h"
#include "vterm_screen.h"

// A clock value whose field keeps out of the way: no item on the player's start cell, on the
// cell right of it, or in the status texts' rows 1 and 2. A game there shows the same screens
// every run, and a move right collects nothing.
time_t quietClock();

// The game as a job under a shell's job control (job_host), its clock frozen at frozenAt; the
// runs watch the game, job_host's one child.
Launch gameAsJob(time_t frozenAt);
// Starts a run of gameAsJob and waits until the game plays: its first screen drawn, waiting
// for a key. *game: the game's pid, job_host's one child.
::testing::AssertionResult jobPlaying(PtySession& run, pid_t* game);

// The game as a job of job_host under a wrapper that runs it as a child of its own and is
// stopped with it (sh -c, a Python subprocess): wrapper is the wrapper's argv up to the game.
Launch gameAsWrappedJob(time_t frozenAt, const std::vector<std::string>& wrapper);
// The game started as a job in the background (`dotgold &`): job_host gives it the terminal
// once it reads a line.
Launch gameAsBackgroundJob(time_t frozenAt);

// Whether the process is stopped (by a signal, not by a tracer).
bool isStopped(pid_t pid);
// The game has gone as far as it can without the terminal: stopped, or waiting with no time
// limit.
bool isStoppedOrWaiting(pid_t pid);

// The bytes that show the cursor, as the program's last ones must be on every way out.
const std::string showCursor = "\x1b[?25h";
bool endsWith(const std::string& s, const std::string& tail);

// Hides the emulator's cursor and sets it colours, as if something else had: only bytes the
// program writes afterwards can give the terminal back its visible cursor and default colours.
void spoilCursorAndColours(VtermScreen& screen);
// The colours of text written to the terminal from now on, as "foreground/background";
// "default/default" is the terminal's own colours.
std::string coloursOfTextFromNowOn(VtermScreen& screen);

#endif
