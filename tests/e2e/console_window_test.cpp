// A terminal smaller than the console's screen buffer shows the console window, which follows
// the cursor as a Windows console's does: every pass of the game goes to row 1 for its status
// texts, so the window comes back up with the player rather than waiting for the cursor to
// leave it.
#include <gtest/gtest.h>

#include "game_run.h"
#include "game_screens.h"
#include "steps.h"
#include "walks.h"

namespace {

const int cols = 40;
const int rows = 12;

// The top row of the window when the game waits: the cursor waits at column 1 of the row
// below the player (0-based, the player's own row number), and the window came down to it
// from row 1 by the least movement.
int windowTop(Cell player) { return std::max(0, player.y - (rows - 1)); }

TEST(ConsoleWindow, FollowsTheWalkDownAndBackUpInA40By12Terminal) {
    const Cell lowest{5, 14};
    const Cell highest{5, 3};
    auto clock = findClock(
        [&](const Placements& f) {
            return itemsAt(f, startCell) == 0 && walkIsClear(f, startCell, lowest, {}) &&
                   walkIsClear(f, lowest, highest, {});
        },
        searchFrom, searchSpan);
    ASSERT_TRUE(clock) << "no clock value leaves column 5 clear";
    Launch launch = gameLaunch(*clock);
    launch.cols = cols;
    launch.rows = rows;
    GameRun run(*clock, launch);
    ASSERT_TRUE(run.start()) << run.why();

    // The whole buffer as the game has drawn it, and what the terminal must show of it.
    Picture buffer = firstScreen(run.field());
    Cell at = startCell;
    EXPECT_EQ(buffer.part(0, windowTop(at), cols, rows).differences(run.screen()), "") << run.why();

    const Progress none{0, false, 0};
    std::vector<Cell> path = walkPath(startCell, lowest);
    for (Cell c : walkPath(lowest, highest)) path.push_back(c);
    for (Cell next : path) {
        SCOPED_TRACE("to row " + std::to_string(next.y));
        ASSERT_TRUE(run.press(walkBytes(at, next))) << run.why();
        buffer = afterMove(buffer, at, next, none, grey);
        at = next;
        EXPECT_EQ(buffer.part(0, windowTop(at), cols, rows).differences(run.screen()), "")
            << run.why();
    }
    // After 4 moves down and 11 up the window is back at the top: the status texts, and the
    // player on row 3.
    EXPECT_EQ(run.screen().text(0, 0), dotsText(0));
    EXPECT_EQ(run.screen().codePoint(4, 2), smileyGlyph);
}

}  // namespace
