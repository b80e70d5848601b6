// The game in xterm on its default light theme (black on white) and on a dark one: the console
// colours come out the same on both, as screenshots show them. The field is black; the gold's
// burst has sixteen colours, light grey where the console has light grey; the prompt after it
// can be read.
#include <gtest/gtest.h>

#include "burst.h"
#include "game_launch.h"
#include "gold_walk.h"
#include "walks.h"
#include "xterm_checks.h"
#include "xterm_game.h"

namespace {

// One xterm colour scheme to run the game under; its name also names the test case.
struct Theme {
    const char* name;
    std::vector<std::string> colours;  // xterm's options
};
void PrintTo(const Theme& t, std::ostream* os) { *os << t.name; }

// The empty list leaves xterm on its default theme, black on white; the dark one gives it a black
// background and grey text.
const Theme themes[] = {
    {"DefaultLight", {}},
    {"Dark", {"-bg", "black", "-fg", "grey"}},
};

// Grey when the three channels are within 16 of each other, and light when red lies from 0xa0 to
// 0xf0: (0xc0, 0xc0, 0xc0) passes, while white (0xff, 0xff, 0xff) is too bright.
bool lightGrey(Rgb c) {
    auto near = [](int a, int b) { return a - b <= 16 && b - a <= 16; };
    return near(c.r, c.g) && near(c.g, c.b) && c.r >= 0xa0 && c.r <= 0xf0;
}

class XtermTheme : public ::testing::TestWithParam<Theme> {};

TEST_P(XtermTheme, ShowsTheConsoleColoursAndThePromptAfterTheBurst) {
    const time_t clock = goldWalkClock();
    const Placements f = placementsAt(clock);
    // Only the colour options are set; locale, size and width keep XtermSetup's defaults (C.UTF-8,
    // 80 x 25, narrow).
    XtermGame game(XtermSetup{GetParam().colours}, gameLaunch(clock));
    ASSERT_TRUE(game.start()) << game.why();
    const CellGrid& grid = game.grid();

    Image first;
    ASSERT_TRUE(game.screenshot(&first, "first")) << game.why();
    // Each check returns an empty string when it holds, or a description of what it found
    // otherwise.
    EXPECT_EQ(fieldIsBlack(first, grid, drawnOnTheFirstScreen(f)), "")
        << "first screen: " << keepScreenshot(first, "first");

    ASSERT_TRUE(game.press(walkBytes(startCell, f.gold))) << game.why();
    Image burst;
    ASSERT_TRUE(game.screenshot(&burst, "burst")) << game.why();
    EXPECT_EQ(textStandsOut(burst, grid, BurstOnScreen().promptAt(), (int)burstPrompt.size()), "")
        << "the prompt: " << keepScreenshot(burst, "burst");
    Rgb shades[16];
    for (int colour = 0; colour < 16; ++colour)
        shades[colour] = burstShadeColour(burst, grid, colour);
    EXPECT_EQ(shades[0], black) << describe(shades[0]);
    EXPECT_TRUE(lightGrey(shades[7])) << "colour 7's shades are " << describe(shades[7]) << ": "
                                      << keepScreenshot(burst, "burst");
    // Colour 0 is checked only against black, above; each later colour must differ from black and
    // from every colour below it.
    for (int a = 1; a < 16; ++a) {
        EXPECT_NE(shades[a], black) << "colour " << a;
        for (int b = 0; b < a; ++b)
            EXPECT_NE(shades[a], shades[b])
                << "colours " << b << " and " << a << " are both " << describe(shades[a]);
    }
    // The loop's failures keep no screenshot of their own, so it is kept here once for any failure
    // so far.
    if (HasFailure()) keepScreenshot(burst, "burst");

    ASSERT_TRUE(game.press("x")) << game.why();
    Image cleared;
    ASSERT_TRUE(game.screenshot(&cleared, "cleared")) << game.why();
    EXPECT_EQ(fieldIsBlack(cleared, grid, drawnAfterTheClear(f.gold)), "")
        << "after the clear: " << keepScreenshot(cleared, "cleared");
    // Cell{1, 2} is column 1 of row 2, counted from 1, where the status text "Have gold == 1"
    // starts.
    EXPECT_EQ(textStandsOut(cleared, grid, Cell{1, 2}, (int)statusTexts(goldOnly)[2].text.size()),
              "")
        << "Have gold == 1: " << keepScreenshot(cleared, "cleared");

    ASSERT_TRUE(game.pressEscapeToEnd()) << game.why();
    EXPECT_EQ(game.describeStatus(), "exit 0");
    EXPECT_EQ(game.xtermModesChanged(), "");
}

INSTANTIATE_TEST_SUITE_P(Xterm, XtermTheme, ::testing::ValuesIn(themes),
                         [](const ::testing::TestParamInfo<Theme>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
