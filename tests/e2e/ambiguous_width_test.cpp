// The question at start, whether the terminal draws ambiguous-width characters wide, answered
// by the terminal the game runs in, by the test in its place, or not at all, with keys typed
// while it waits: the arrow typed before the test's answer moves the player, the burst is drawn
// as the answer says, and the terminal's modes are handed back. (That the answer is no key the
// decoder's and the question's unit tests show: as Shift+F3 it would change nothing on the screen.)
#include <gtest/gtest.h>

#include <memory>

#include "characters.h"
#include "frozen_clock.h"
#include "game_launch.h"
#include "placements.h"
#include "pty_session.h"
#include "terminal_keys.h"
#include "walks.h"
#include "width_question.h"

namespace {

// The gold lies on a clear walk from one cell right of the start.
bool goldOnAClearWalk(const Placements& f) {
    Cell from{startCell.x + 1, startCell.y};
    return allApart(f) && itemsAt(f, from) == 0 && f.gold.y > 2 &&
           walkIsClear(f, from, f.gold, {f.gold});
}

struct Case {
    const char* name;
    Answers terminal;    // what the terminal answers by itself
    std::string answer;  // what the test answers in its place, between two keys ("" for none)
    uint32_t shade;      // what the burst's ▓ shows as
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case cases[] = {
    {"Wide", Answers::wide, "", 0x2591},
    {"Narrow", Answers::narrow, "", shadeGlyph},
    // Row 1: the answer has the form of Shift+F3 (narrow) and Alt+F3 (wide).
    {"WideAnsweredAfterAKey", Answers::none, "\x1b[1;3R", 0x2591},
    {"NarrowAnsweredAfterAKey", Answers::none, "\x1b[1;2R", shadeGlyph},
    {"NoAnswer", Answers::none, "", shadeGlyph},
};

class Answered : public ::testing::TestWithParam<Case> {};

// The game waits a moment for the answer; on a busy machine the answer may come later, and the
// game then draws for a terminal that draws those characters narrow, as it should. Where the
// answer says wide, such a game is started again, a few times at most, and only where the
// answer can have come late (answerMayHaveBeenLate): one that came in time and drew narrow
// fails at once.
const int mostLateAnswers = 3;

TEST_P(Answered, TheArrowTypedMeanwhileMovesAndTheBurstFollowsTheAnswer) {
    auto clock = findClock(goldOnAClearWalk, searchFrom, searchSpan);
    ASSERT_TRUE(clock);
    const Placements f = placementsAt(*clock);
    Launch launch = gameLaunch(*clock);
    launch.answers = GetParam().terminal;
    std::unique_ptr<PtySession> game;
    for (int lateAnswers = 0;; ++lateAnswers) {
        ASSERT_LT(lateAnswers, mostLateAnswers)
            << "every game drew the burst narrow: the answer came too late, or was not taken";
        game.reset(new PtySession(launch));
        PtySession& run = *game;
        ASSERT_TRUE(run.start()) << run.why();
        ASSERT_TRUE(run.waitFor([&](const VtermScreen&) {
            return run.transcript().find(widthQuestion) != std::string::npos;
        })) << run.why();
        // A key before the test's answer, the answer, a key after it; the terminal's own answer
        // comes as soon as it reads the question.
        run.send(keys::right);
        if (!GetParam().answer.empty()) run.send(GetParam().answer);
        const auto answered = run.inputArrived();
        run.send("x");
        ASSERT_TRUE(run.waitIdle()) << run.why();
        Cell player{startCell.x + 1, startCell.y};
        EXPECT_EQ(run.screen().codePoint(player.x - 1, player.y - 1), smileyGlyph) << run.why();
        EXPECT_EQ(run.screen().codePoint(startCell.x - 1, startCell.y - 1), (uint32_t)' ');

        run.send(walkBytes(player, f.gold));
        ASSERT_TRUE(run.waitIdle()) << run.why();
        // Drawn narrow where the answer said wide: the answer came after the game's wait.
        const bool late = run.screen().codePoint(1, 0) == shadeGlyph &&
                          GetParam().shade != shadeGlyph && answerMayHaveBeenLate(run, answered);
        if (!late) break;
    }
    PtySession& run = *game;
    EXPECT_EQ(run.screen().codePoint(1, 0), GetParam().shade) << run.why();
    run.send("x");
    ASSERT_TRUE(run.waitIdle()) << run.why();
    run.send(keys::escape);
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}

INSTANTIATE_TEST_SUITE_P(Terminals, Answered, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
