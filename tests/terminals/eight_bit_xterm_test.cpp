// The game in an 8-bit xterm (one started in a C locale, which takes the bytes 0x80 to 0x9F as
// C1 controls), the game in a C locale too: what the burst draws, the game's own clear removes
// again. A byte of 128 or more would be a control there: 0x96 (SPA) starts a protected area that
// the erase leaves standing, 0x98 (SOS) swallows what follows it.
#include <gtest/gtest.h>

#include "burst.h"
#include "game_launch.h"
#include "gold_walk.h"
#include "walks.h"
#include "xterm_checks.h"
#include "xterm_game.h"

namespace {

TEST(EightBitXterm, TheClearAfterTheBurstLeavesNothingOfIt) {
    const time_t clock = goldWalkClock();
    const Placements f = placementsAt(clock);
    XtermSetup setup;
    setup.locale = "C";
    Launch launch = gameLaunch(clock);
    launch.env.push_back("LC_ALL=C");
    XtermGame game(setup, launch);
    ASSERT_TRUE(game.start()) << game.why();
    const CellGrid& grid = game.grid();

    ASSERT_TRUE(game.press(walkBytes(startCell, f.gold))) << game.why();
    Image burst;
    ASSERT_TRUE(game.screenshot(&burst, "burst")) << game.why();
    // Every shade of a colour other than black has something drawn in its cell.
    const BurstOnScreen shades;
    int blank = 0;
    for (int y = 1; y <= shades.shadeRows(); ++y)
        for (int x = 1; x <= 80; ++x)
            if (shades.shadeColour(Cell{x, y}) > 0)
                blank += burst.countOther(grid.cell(Cell{x, y}), black) == 0;
    EXPECT_EQ(blank, 0) << "shades not drawn: " << keepScreenshot(burst, "burst");
    EXPECT_EQ(textStandsOut(burst, grid, shades.promptAt(), (int)burstPrompt.size()), "")
        << "the prompt: " << keepScreenshot(burst, "burst");

    ASSERT_TRUE(game.press("x")) << game.why();
    Image cleared;
    ASSERT_TRUE(game.screenshot(&cleared, "cleared")) << game.why();
    EXPECT_EQ(fieldIsBlack(cleared, grid, drawnAfterTheClear(f.gold)), "")
        << "after the clear: " << keepScreenshot(cleared, "cleared");
    for (const PlacedText& t : statusTexts(goldOnly))
        EXPECT_EQ(textStandsOut(cleared, grid, t.at, (int)t.text.size()), "")
            << t.text << ": " << keepScreenshot(cleared, "cleared");

    ASSERT_TRUE(game.pressEscapeToEnd()) << game.why();
    EXPECT_EQ(game.describeStatus(), "exit 0");
    EXPECT_EQ(game.xtermModesChanged(), "");
}

}  // namespace
