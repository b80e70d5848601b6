// A whole game: the listing, every dot, the gold and its burst, the white text after it, the
// gold's cell stepped on again, and Escape; in a terminal as tall as the console's screen buffer,
// and in one a row shorter (the size of most terminal windows), where the console window follows
// the cursor down for the burst and back up to the status texts.
#include <gtest/gtest.h>

#include <vector>

#include "game_run.h"
#include "game_screens.h"
#include "steps.h"
#include "walks.h"

namespace {

// Dot 1, dot 2, dot 3, then the gold, each reached without stepping on an item still to come,
// and none hidden under the player or a status text.
bool shortTourInOrder(const Placements& f) {
    const Cell stops[4] = {f.dots[0], f.dots[1], f.dots[2], f.gold};
    if (!allApart(f)) return false;
    std::vector<Cell> reached;
    Cell at = startCell;
    int length = 0;
    for (Cell stop : stops) {
        if (stop == startCell || underStatusText(stop)) return false;
        reached.push_back(stop);
        if (!walkIsClear(f, at, stop, reached)) return false;
        length += walkLength(at, stop);
        at = stop;
    }
    return length <= 60;
}

class WholeGame : public ::testing::TestWithParam<int> {};

TEST_P(WholeGame, ListingEveryDotTheGoldThenEscape) {
    const int rows = GetParam();
    auto clock = findClock(shortTourInOrder, searchFrom, searchSpan);
    ASSERT_TRUE(clock) << "no clock value gives a short tour";
    Launch launch = gameLaunch(*clock);
    launch.rows = rows;
    GameRun run(*clock, launch);
    ASSERT_TRUE(run.start()) << run.why();
    const Placements& f = run.field();

    ASSERT_TRUE(run.press(keys::enter)) << run.why();
    EXPECT_EQ(
        listingScreen(f, Progress{0, false, 0}, startCell, grey, rows).differences(run.screen()),
        "")
        << run.why();

    Cell at = startCell;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE("walking to dot " + std::to_string(k + 1));
        ASSERT_TRUE(walk(run, at, f.dots[k], Progress{k, false, 100 * k},
                         Progress{k + 1, false, 100 * (k + 1)}, grey));
        at = f.dots[k];
    }

    std::vector<Cell> path = walkPath(at, f.gold);
    Cell besideGold = path.size() >= 2 ? path[path.size() - 2] : at;
    ASSERT_TRUE(walk(run, at, besideGold, Progress{3, false, 300}, Progress{3, false, 300}, grey));
    ASSERT_TRUE(run.press(walkBytes(besideGold, f.gold))) << run.why();
    EXPECT_EQ(burstScreen(rows).differences(run.screen()), "") << run.why();
    EXPECT_EQ(run.screen().cursorX(), 0);
    EXPECT_EQ(run.screen().cursorY(), rows - 1);

    ASSERT_TRUE(run.press("x")) << run.why();
    const Progress all{3, true, 800};
    EXPECT_EQ(clearedScreen(all, f.gold, white, rows).differences(run.screen()), "") << run.why();

    // The burst left white set: the player, the listing and the status texts stay white. Off
    // the gold's cell and back onto it: the gold is taken once, and counts no more.
    const bool rightIsFree = f.gold.x < fieldCols;
    Cell next{rightIsFree ? f.gold.x + 1 : f.gold.x - 1, f.gold.y};
    ASSERT_TRUE(step(run, rightIsFree ? keys::right : keys::left, f.gold, next, all, white));
    ASSERT_TRUE(step(run, rightIsFree ? keys::left : keys::right, next, f.gold, all, white));
    ASSERT_TRUE(run.press(keys::enter)) << run.why();
    EXPECT_EQ(listingScreen(f, all, f.gold, white, rows).differences(run.screen()), "")
        << run.why();

    // Up to the top row, over the listing and into the status texts: the player stays in view.
    SCOPED_TRACE("walking up to row 1");
    ASSERT_TRUE(walk(run, f.gold, Cell{f.gold.x, 1}, all, all, white));
    const Picture last = Picture::of(run.screen());

    ASSERT_TRUE(run.pressEscapeToEnd()) << run.why();
    EXPECT_EQ(run.pty().describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run.pty().modesBefore(), run.pty().modesNow()), "");
    EXPECT_EQ(last.differences(run.screen()), "") << "Escape must leave the screen as it was";
}

INSTANTIATE_TEST_SUITE_P(Terminal, WholeGame, ::testing::Values(25, 24),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Rows";
                         });

}  // namespace
