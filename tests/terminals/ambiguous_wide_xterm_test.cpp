// The game in an xterm that draws characters of ambiguous East Asian width two cells wide
// (-cjk_width), asked and answered by that xterm itself: the burst keeps to 80 columns, each
// shade in its own cell and in its own colour, where ▓ sent as it is would take two cells and
// put the colours out of their columns.
#include <gtest/gtest.h>

#include <regex>

#include "burst.h"
#include "game_launch.h"
#include "gold_walk.h"
#include "needed_tools.h"
#include "terminal_keys.h"
#include "test_folder.h"
#include "walks.h"
#include "width_question.h"
#include "x_display.h"
#include "xterm_checks.h"
#include "xterm_relay.h"
#include "xterm_window.h"

namespace {

// The colour a shade is drawn in: the one most of its cell's pixels have that are not the
// field's black (a light shade leaves most of them black).
Rgb shadeIn(const Image& shot, const CellGrid& grid, Cell c) {
    return shot.mostCommonOther(grid.cell(c), black);
}

struct RelayedGame {
    TestFolder folder;
    XDisplay display{folder.path(), 1024, 600};
    std::unique_ptr<XtermWindow> xterm;
    XtermRelay relay;
    std::unique_ptr<PtySession> game;

    // What xterm shows once the game waits for a key and xterm has all it wrote.
    bool settle(Image* shot, const std::string& step, std::string* why) {
        if (!game->waitIdle()) {
            *why = game->why();
            return false;
        }
        relay.pass(*game);
        if (!xterm->settledScreenshot(shot)) {
            *why = xterm->error();
            return false;
        }
        keepScreenshotWhenAsked(*shot, step);
        return true;
    }
};

// The game waits a moment for the answer to its question; on a busy machine xterm may answer
// later, and the game then draws for a terminal that draws those characters narrow, as it
// should. Such a game is started again, a few times at most, and only where the answer can
// have come late (answerMayHaveBeenLate): one that came in time and drew narrow fails at once.
const int mostLateAnswers = 3;

TEST(AmbiguousWideXterm, BurstKeepsToItsCellsAndColours) {
    std::string missing =
        missingTools({xvfbTool, xtermTool, xwdTool, xwininfoTool, imageMagickTool}, true);
    ASSERT_EQ(missing, "");
    const time_t clock = goldWalkClock();
    const Placements f = placementsAt(clock);
    std::unique_ptr<RelayedGame> run;
    std::string why;
    for (int late = 0;; ++late) {
        ASSERT_LT(late, mostLateAnswers)
            << "every game drew the burst for a terminal that draws it narrow: xterm's answer "
               "came too late, or was not taken";
        run.reset(new RelayedGame);
        ASSERT_TRUE(run->display.start()) << run->display.error();
        XtermSetup setup;
        setup.ambiguousWide = true;
        run->xterm.reset(new XtermWindow(run->display, run->folder.path(), setup));
        ASSERT_TRUE(run->xterm->start()) << run->xterm->error();
        ASSERT_TRUE(run->relay.open(run->xterm->terminal())) << run->relay.error();
        // xterm answers, through the relay: the game's own pty does not.
        Launch launch = gameLaunch(clock);
        launch.answers = Answers::none;
        run->game.reset(new PtySession(launch));
        ASSERT_TRUE(run->game->start()) << run->game->why();

        // xterm answers the game's question: ▓ at the start of a row took it to the third
        // column.
        ASSERT_TRUE(run->game->waitFor(
            [&](const VtermScreen&) {
                run->relay.pass(*run->game);
                return !run->relay.answers().empty();
            },
            milliseconds(10000)))
            << run->game->why();
        const auto answered = run->game->inputArrived();
        Image first;
        ASSERT_TRUE(run->settle(&first, "first", &why)) << why;
        EXPECT_TRUE(std::regex_match(run->relay.answers(), std::regex("\x1b\\[[0-9]+;3R")))
            << "xterm answered " << run->relay.answers().substr(1);
        EXPECT_EQ(run->relay.error(), "");
        EXPECT_EQ(fieldIsBlack(first, run->xterm->grid(), drawnOnTheFirstScreen(f)), "")
            << "first screen: " << keepScreenshot(first, "first");

        run->game->send(walkBytes(startCell, f.gold));
        ASSERT_TRUE(run->game->waitIdle()) << run->game->why();
        // The shade as the game sent it: ▓ itself for a terminal that draws it narrow.
        if (run->game->screen().codePoint(1, 0) != shadeGlyph ||
            !answerMayHaveBeenLate(*run->game, answered))
            break;
    }
    const CellGrid& grid = run->xterm->grid();
    Image burst;
    ASSERT_TRUE(run->settle(&burst, "burst", &why)) << why;
    Rgb shades[16];
    for (int colour = 0; colour < 16; ++colour)
        shades[colour] = burstShadeColour(burst, grid, colour, shadeIn);
    for (int a = 1; a < 16; ++a) {
        EXPECT_NE(shades[a], black) << "colour " << a;
        for (int b = 1; b < a; ++b)
            EXPECT_NE(shades[a], shades[b])
                << "colours " << b << " and " << a << " are both " << describe(shades[a]);
    }
    // Every shade in its own colour, and something drawn in every cell of a colour.
    const BurstOnScreen drawn;
    int outOfPlace = 0;
    for (int y = 1; y <= drawn.shadeRows(); ++y)
        for (int x = 1; x <= 80; ++x) {
            int colour = drawn.shadeColour(Cell{x, y});
            Rgb shown = shadeIn(burst, grid, Cell{x, y});
            outOfPlace += colour == 0 ? shown != black : shown != shades[colour];
        }
    EXPECT_EQ(outOfPlace, 0) << "shades out of their colour's cells: "
                             << keepScreenshot(burst, "burst");
    EXPECT_EQ(textStandsOut(burst, grid, drawn.promptAt(), (int)burstPrompt.size()), "")
        << "the prompt: " << keepScreenshot(burst, "burst");

    run->game->send("x");
    Image cleared;
    ASSERT_TRUE(run->settle(&cleared, "cleared", &why)) << why;
    EXPECT_EQ(fieldIsBlack(cleared, grid, drawnAfterTheClear(f.gold)), "")
        << "after the clear: " << keepScreenshot(cleared, "cleared");

    run->game->send(keys::escape);
    ASSERT_TRUE(run->game->waitExit()) << run->game->why();
    EXPECT_EQ(run->game->describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run->game->keyModesBefore(), run->game->keyModesNow()), "");
}

}  // namespace
