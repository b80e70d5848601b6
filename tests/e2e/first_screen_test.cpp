// The screen the game first waits on, for fields whose items lie apart and for fields whose
// items cover one another, and what Escape leaves behind.
#include <gtest/gtest.h>

#include <functional>

#include "game_run.h"
#include "game_screens.h"
#include "walks.h"

namespace {

bool onStart(Cell c) { return c == startCell; }

struct Arrangement {
    const char* name;
    std::function<bool(const Placements&)> want;
};

void PrintTo(const Arrangement& a, std::ostream* os) { *os << a.name; }

class FirstScreen : public ::testing::TestWithParam<Arrangement> {};

TEST_P(FirstScreen, ShowsTheFieldAndEscapeLeavesScreenAndTerminalAsTheyWere) {
    auto clock = findClock(GetParam().want, searchFrom, searchSpan);
    ASSERT_TRUE(clock) << "no clock value gives this arrangement";
    GameRun run(*clock);
    ASSERT_TRUE(run.start()) << run.why();

    Picture first = firstScreen(run.field());
    EXPECT_EQ(first.differences(run.screen()), "") << run.why();
    // The player's print ends with a newline: the cursor waits below it, in column 1.
    EXPECT_EQ(run.screen().cursorX(), 0);
    EXPECT_EQ(run.screen().cursorY(), 10);

    ASSERT_TRUE(run.pressEscapeToEnd()) << run.why();
    EXPECT_EQ(run.pty().describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run.pty().modesBefore(), run.pty().modesNow()), "");
    EXPECT_EQ(first.differences(run.screen()), "") << "Escape must leave the screen as it was";
    EXPECT_EQ(run.screen().cursorX(), 0);
    EXPECT_EQ(run.screen().cursorY(), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Arrangements, FirstScreen,
    ::testing::Values(Arrangement{"ItemsApart",
                                  [](const Placements& f) {
                                      if (!allApart(f) || onStart(f.gold) ||
                                          underStatusText(f.gold))
                                          return false;
                                      for (Cell d : f.dots)
                                          if (onStart(d) || underStatusText(d)) return false;
                                      return true;
                                  }},
                      // The gold is drawn last: it covers the dot.
                      Arrangement{"GoldOverADot",
                                  [](const Placements& f) {
                                      return f.gold == f.dots[1] && f.dots[0] != f.dots[1] &&
                                             f.dots[2] != f.dots[1];
                                  }},
                      Arrangement{"TwoDotsOnOneCell",
                                  [](const Placements& f) {
                                      return f.dots[0] == f.dots[2] && f.gold != f.dots[0];
                                  }},
                      // The status texts are printed over whatever lies under them.
                      Arrangement{"GoldAndADotUnderStatusTexts",
                                  [](const Placements& f) {
                                      return underStatusText(f.gold) &&
                                             underStatusText(f.dots[0]) && f.gold != f.dots[0];
                                  }},
                      // The player is drawn over an item on its start cell.
                      Arrangement{"DotOnTheStartCell",
                                  [](const Placements& f) { return onStart(f.dots[2]); }}),
    [](const ::testing::TestParamInfo<Arrangement>& info) { return std::string(info.param.name); });

}  // namespace
