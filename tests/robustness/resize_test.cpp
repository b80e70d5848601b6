// The terminal changes its size, or is small from the start: like a console window over its
// screen buffer, the terminal shows the part of the buffer around the cursor; the buffer grows
// with the terminal, never shrinks below 80 x 25 and loses nothing.
#include <gtest/gtest.h>

#include "burst.h"
#include "characters.h"
#include "frozen_clock.h"
#include "picture.h"
#include "placements.h"
#include "runs.h"
#include "status_texts.h"
#include "terminal_keys.h"

namespace {

// Each resize comes while the game waits for a key, and the terminal has lost its picture (as
// many do when they change size): only a repaint from the buffer brings it back.
TEST(Resize, RepaintsTheBufferWhileTheGameWaits) {
    PtySession run(gameLaunch(quietClock()));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    const Picture first = Picture::of(run.screen());
    // The cursor waits at column 1 of the row below the player, row 11: a small terminal's view
    // of the buffer starts at the top as long as that row is in it.
    ASSERT_EQ(first.cursorY(), 10);
    // Once grown to 100 x 30, the buffer stays that size.
    const Picture buffer = first.grown(100, 30);

    struct Size {
        int cols;
        int rows;
        Picture shows;
    } sizes[] = {
        {100, 30, buffer}, {60, 20, buffer.part(0, 0, 60, 20)},
        {80, 25, first},   {1, 1, buffer.part(0, 10, 1, 1)},
        {100, 30, buffer}, {120, 40, buffer.grown(120, 40)},
    };
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.cols) + " x " + std::to_string(size.rows));
        run.screen().feed("\x1b[H\x1b[2J");
        run.resize(size.cols, size.rows);
        ASSERT_EQ(waitForPicture(run, size.shows), "");
        ASSERT_TRUE(run.waitIdle()) << run.why();
    }
}

// The gold's burst writes its shades from the top-left corner on, going on in the next row at
// the buffer's right edge: in a buffer grown to 100 x 30 its rows are 100 wide.
TEST(Resize, TheBufferGrowsWithTheTerminal) {
    const Cell rightOfStart{startCell.x + 1, startCell.y};
    auto clock = findClock(
        [&](const Placements& p) {
            for (const Cell& d : p.dots)
                if (d == rightOfStart) return false;
            return p.gold == rightOfStart;
        },
        searchFrom, searchSpan);
    ASSERT_TRUE(clock);
    PtySession run(gameLaunch(*clock));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    run.resize(100, 30);
    ASSERT_TRUE(run.waitIdle()) << run.why();
    run.send(keys::right);
    ASSERT_TRUE(run.waitIdle()) << run.why();

    // The screen shows the burst as a buffer of 100 x 30 holds it, and the cursor on the bottom
    // row, where the prompt's newline took it.
    const BurstOnScreen burst(100, 30);
    const VtermScreen& s = run.screen();
    EXPECT_EQ(s.text(burst.promptAt().x - 1, burst.promptAt().y - 1), burstPrompt) << s.dump();
    EXPECT_EQ(s.cursorX(), 0);
    EXPECT_EQ(s.cursorY(), 29);
    int wrong = 0;
    for (int y = 0; y < burst.shadeRows(); ++y)
        for (int x = 0; x < 100; ++x) {
            int colour = burst.shadeColour(Cell{x + 1, y + 1});
            if ((s.codePoint(x, y) != shadeGlyph || s.foreground(x, y) != colour) && wrong++ < 5)
                ADD_FAILURE() << "cell (" << x << "," << y << "): U+" << std::hex
                              << s.codePoint(x, y) << std::dec << " in colour "
                              << s.foreground(x, y) << ", not shade " << colour;
        }
    EXPECT_EQ(wrong, 0);
}

// A terminal that reports no size (0 x 0) gets the smallest buffer, 80 x 25, in a window of
// the same size: the game plays there as it does in an 80 x 25 terminal.
TEST(Resize, ATerminalThatReportsNoSizePlaysOnTheSmallestBuffer) {
    const time_t clock = quietClock();
    PtySession sized(gameLaunch(clock));
    ASSERT_TRUE(sized.start()) << sized.error();
    ASSERT_TRUE(sized.waitIdle()) << sized.why();
    const Picture first = Picture::of(sized.screen());
    sized.send(keys::right);
    ASSERT_TRUE(sized.waitIdle()) << sized.why();
    const Picture moved = Picture::of(sized.screen());
    ASSERT_NE(moved.differences(first), "") << "the key moved nothing";

    Launch noSize = gameLaunch(clock);
    noSize.reportsNoSize = true;
    PtySession unsized(noSize);
    ASSERT_TRUE(unsized.start()) << unsized.error();
    EXPECT_EQ(waitForPicture(unsized, first), "");
    ASSERT_TRUE(unsized.waitIdle()) << unsized.why();
    unsized.send(keys::right);
    EXPECT_EQ(waitForPicture(unsized, moved), "");
    ASSERT_TRUE(unsized.waitIdle()) << unsized.why();
    unsized.send(keys::escape);
    ASSERT_TRUE(unsized.waitExit()) << unsized.why();
    EXPECT_EQ(unsized.describeStatus(), "exit 0");
}

// The same game played in a 50 x 15 terminal and in an 80 x 25 one: the small terminal shows
// the part of the same buffer around the cursor, and once it is 80 x 25 the same picture.
TEST(Resize, ASmallTerminalPlaysTheSameGame) {
    // A dot straight below the player's start, nothing else on the way down.
    auto clock = findClock(
        [](const Placements& p) {
            int below = 0;
            for (const Cell& d : p.dots)
                if (d.x == startCell.x && d.y > startCell.y) ++below;
            bool goldBelow = p.gold.x == startCell.x && p.gold.y > startCell.y;
            return below == 1 && !goldBelow;
        },
        searchFrom, searchSpan);
    ASSERT_TRUE(clock);
    std::string downTo20;
    for (int i = 0; i < 10; ++i) downTo20 += keys::down;

    PtySession large(gameLaunch(*clock));
    ASSERT_TRUE(large.start()) << large.error();
    ASSERT_TRUE(large.waitIdle()) << large.why();
    const Picture largeFirst = Picture::of(large.screen());
    large.send(downTo20);
    ASSERT_TRUE(large.waitIdle()) << large.why();
    const Picture largeLast = Picture::of(large.screen());
    ASSERT_EQ(large.screen().text(0, 0, 22), dotsText(1));
    ASSERT_EQ(large.screen().text(49, 0), scoreText(100));
    // The player on row 20, the cursor below it on row 21.
    ASSERT_EQ(largeLast.at(4, 19).glyph, smileyGlyph);
    ASSERT_EQ(largeLast.cursorY(), 20);

    Launch smallTerminal = gameLaunch(*clock);
    smallTerminal.cols = 50;
    smallTerminal.rows = 15;
    PtySession small(smallTerminal);
    ASSERT_TRUE(small.start()) << small.error();
    EXPECT_EQ(waitForPicture(small, largeFirst.part(0, 0, 50, 15)), "");
    ASSERT_TRUE(small.waitIdle()) << small.why();
    small.send(downTo20);
    ASSERT_TRUE(small.waitIdle()) << small.why();
    // The view has followed the cursor down: its last row is the cursor's, buffer row 21.
    EXPECT_EQ(waitForPicture(small, largeLast.part(0, 6, 50, 15)), "");
    small.resize(80, 25);
    EXPECT_EQ(waitForPicture(small, largeLast), "");
}

}  // namespace
