// Items that share a cell with each other, with the player's start cell, or with a status text.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "game_run.h"
#include "game_screens.h"
#include "steps.h"
#include "walks.h"

namespace {

// A cell other than the start that the player reaches in a few steps without touching another
// item; `at` picks it from the field.
std::function<bool(const Placements&)> nearAndClear(std::function<Cell(const Placements&)> at,
                                                    int longest) {
    // The target must differ from the start, so the walk has at least one step. Passing {c} as the
    // exception lets only the target itself hold an item along the walk.
    return [at, longest](const Placements& f) {
        Cell c = at(f);
        return c != startCell && walkLength(startCell, c) <= longest &&
               walkIsClear(f, startCell, c, {c});
    };
}

std::function<bool(const Placements&)> both(std::function<bool(const Placements&)> a,
                                            std::function<bool(const Placements&)> b) {
    // a is tested first, and b runs only when a holds.
    return [a, b](const Placements& f) { return a(f) && b(f); };
}

// Starts a game whose field satisfies want.
::testing::AssertionResult startWith(std::unique_ptr<GameRun>& run,
                                     const std::function<bool(const Placements&)>& want) {
    // With no clock value in the searched range, the test fails with a message instead of starting
    // a game.
    auto clock = findClock(want, searchFrom, searchSpan);
    if (!clock) return ::testing::AssertionFailure() << "no clock value gives this arrangement";
    // The game is handed back through the caller's pointer, so it outlives this helper and the
    // test can keep driving it.
    run.reset(new GameRun(*clock));
    if (!run->start()) return ::testing::AssertionFailure() << run->why();
    return ::testing::AssertionSuccess();
}

TEST(SharedCells, TwoDotsOnOneCellGoOnePerMoveAndEnterTakesTheSecond) {
    std::unique_ptr<GameRun> run;
    ASSERT_TRUE(
        startWith(run, both(
                           [](const Placements& f) {
                               // Dots 1 and 2 share one cell. Neither the gold nor dot 0 is on it,
                               // so the cell holds exactly two dots, and it is visible, away from
                               // the status texts.
                               return f.dots[1] == f.dots[2] && f.gold != f.dots[1] &&
                                      f.dots[0] != f.dots[1] && !underStatusText(f.dots[1]);
                           },
                           nearAndClear([](const Placements& f) { return f.dots[1]; }, 12))));
    Cell shared = run->field().dots[1];
    ASSERT_TRUE(
        walk(*run, startCell, shared, Progress{0, false, 0}, Progress{1, false, 100}, grey));
    // Enter takes the second dot on the same cell, giving 2 dots and a score of 200.
    ASSERT_TRUE(run->press(keys::enter)) << run->why();
    EXPECT_EQ(listingScreen(run->field(), Progress{2, false, 200}, shared, grey)
                  .differences(run->screen()),
              "")
        << run->why();
}

TEST(SharedCells, ADotWithTheGoldGivesSixHundredInOneMove) {
    std::unique_ptr<GameRun> run;
    ASSERT_TRUE(startWith(run, both(
                                   [](const Placements& f) {
                                       // Only dot 0 lies under the gold, so arriving there
                                       // collects exactly one dot and the gold together.
                                       return f.dots[0] == f.gold && f.dots[1] != f.gold &&
                                              f.dots[2] != f.gold && !underStatusText(f.gold);
                                   },
                                   nearAndClear([](const Placements& f) { return f.gold; }, 15))));
    Cell gold = run->field().gold;
    std::vector<Cell> path = walkPath(startCell, gold);
    // walkPath includes the target, so the second-to-last cell is the one just before the gold. A
    // three-cell path gives path[1]. A one-cell path means the gold is next to the start, so the
    // start is used.
    Cell beside = path.size() >= 2 ? path[path.size() - 2] : startCell;
    // The walk is clear, so stopping beside the gold leaves every count at zero.
    ASSERT_TRUE(walk(*run, startCell, beside, Progress{0, false, 0}, Progress{0, false, 0}, grey));
    // This single move lands on the dot and the gold at once and brings up the burst.
    ASSERT_TRUE(run->press(walkBytes(beside, gold))) << run->why();
    EXPECT_EQ(burstScreen().differences(run->screen()), "") << run->why();
    ASSERT_TRUE(run->press("x")) << run->why();
    // One dot at 100 plus the gold at 500 gives 600.
    EXPECT_EQ(clearedScreen(Progress{1, true, 600}, gold, white).differences(run->screen()), "")
        << run->why();
}

TEST(SharedCells, ADotOnTheStartCellIsTakenByEnterBeforeAnyMove) {
    std::unique_ptr<GameRun> run;
    ASSERT_TRUE(startWith(run, [](const Placements& f) {
        // Dot 1 sits alone on the start cell.
        return f.dots[1] == startCell && f.dots[0] != startCell && f.dots[2] != startCell &&
               f.gold != startCell;
    }));
    ASSERT_TRUE(run->press(keys::enter)) << run->why();
    EXPECT_EQ(listingScreen(run->field(), Progress{1, false, 100}, startCell, grey)
                  .differences(run->screen()),
              "")
        << run->why();
}

TEST(SharedCells, TheGoldOnTheStartCellIsTakenByEnterBeforeAnyMove) {
    std::unique_ptr<GameRun> run;
    ASSERT_TRUE(startWith(run, [](const Placements& f) {
        // Requiring one item means no dot shares the start cell with the gold.
        return f.gold == startCell && itemsAt(f, startCell) == 1;
    }));
    ASSERT_TRUE(run->press(keys::enter)) << run->why();
    EXPECT_EQ(burstScreen().differences(run->screen()), "") << run->why();
    ASSERT_TRUE(run->press("x")) << run->why();
    // The gold alone scores 500, with no dots taken.
    EXPECT_EQ(clearedScreen(Progress{0, true, 500}, startCell, white).differences(run->screen()),
              "")
        << run->why();
}

// The dot is not to be seen, but walking onto it collects it; the player covers the status text
// while it stands there, and the next pass prints the text whole again.
TEST(SharedCells, ADotUnderAStatusTextIsCollectedByWalkingOntoIt) {
    std::unique_ptr<GameRun> run;
    ASSERT_TRUE(
        startWith(run, both(
                           [](const Placements& f) {
                               // The hidden dot is alone on its cell in row 2, where "Have gold ==
                               // 0" covers columns 1 to 14.
                               return underStatusText(f.dots[2]) && itemsAt(f, f.dots[2]) == 1 &&
                                      f.dots[2].y == 2;
                           },
                           nearAndClear([](const Placements& f) { return f.dots[2]; }, 14))));
    Cell hidden = run->field().dots[2];
    ASSERT_TRUE(
        walk(*run, startCell, hidden, Progress{0, false, 0}, Progress{1, false, 100}, grey));
    // Leaving the cell blanks it and then reprints the status texts, so the text there is drawn
    // whole again.
    ASSERT_TRUE(step(*run, keys::down, hidden, Cell{hidden.x, hidden.y + 1},
                     Progress{1, false, 100}, grey));
}

}  // namespace
