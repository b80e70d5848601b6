// Keys other than the arrows, Enter and Escape, and the keys pressed at the gold's prompt.
#include <gtest/gtest.h>

#include <memory>

#include "game_run.h"
#include "game_screens.h"
#include "steps.h"
#include "walks.h"

namespace {

// No item within two cells of the start: the player can step around it freely.
bool clearAroundTheStart(const Placements& f) {
    for (int y = startCell.y - 2; y <= startCell.y + 2; ++y)
        for (int x = startCell.x - 2; x <= startCell.x + 2; ++x)
            if (itemsAt(f, Cell{x, y}) > 0) return false;
    return true;
}

struct Key {
    const char* name;
    std::string bytes;
};

void PrintTo(const Key& k, std::ostream* os) { *os << k.name; }

class IgnoredKey : public ::testing::TestWithParam<Key> {};

// Each of these keys reaches the game as codes it does not act on (Home is 224 then 'G', F1 is
// 0 then ';', Ctrl+Right is 224 then 't'): the screen stays as it is, and the next arrow moves
// the player by exactly one cell, so no part of the key's sequence was taken for a move either.
TEST_P(IgnoredKey, ChangesNothingAndTheNextArrowMovesOneCell) {
    auto clock = findClock(clearAroundTheStart, searchFrom, searchSpan);
    ASSERT_TRUE(clock);
    GameRun run(*clock);
    ASSERT_TRUE(run.start()) << run.why();
    Picture before = Picture::of(run.screen());
    ASSERT_TRUE(run.press(GetParam().bytes)) << run.why();
    EXPECT_EQ(before.differences(run.screen()), "") << run.why();
    EXPECT_TRUE(step(run, keys::right, startCell, Cell{startCell.x + 1, startCell.y},
                     Progress{0, false, 0}, grey));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, IgnoredKey,
    ::testing::Values(Key{"Home", "\x1b[H"}, Key{"HomeSs3", "\x1bOH"}, Key{"HomeVt", "\x1b[1~"},
                      Key{"End", "\x1b[F"}, Key{"EndVt", "\x1b[4~"}, Key{"PageUp", "\x1b[5~"},
                      Key{"PageDown", "\x1b[6~"}, Key{"F1", "\x1bOP"}, Key{"F1Vt", "\x1b[11~"},
                      Key{"F1Linux", "\x1b[[A"}, Key{"CtrlUp", "\x1b[1;5A"},
                      Key{"CtrlDown", "\x1b[1;5B"}, Key{"CtrlRight", "\x1b[1;5C"},
                      Key{"CtrlLeft", "\x1b[1;5D"}),
    [](const ::testing::TestParamInfo<Key>& info) { return std::string(info.param.name); });

struct Letter {
    char letter;
    int dx;
    int dy;
};

void PrintTo(const Letter& l, std::ostream* os) { *os << l.letter; }

class LetterKey : public ::testing::TestWithParam<Letter> {};

// Only the code is compared: the letter typed is the arrow's second code.
TEST_P(LetterKey, MovesThePlayerLikeItsArrow) {
    auto clock = findClock(clearAroundTheStart, searchFrom, searchSpan);
    ASSERT_TRUE(clock);
    GameRun run(*clock);
    ASSERT_TRUE(run.start()) << run.why();
    const Letter& l = GetParam();
    EXPECT_TRUE(step(run, std::string(1, l.letter), startCell,
                     Cell{startCell.x + l.dx, startCell.y + l.dy}, Progress{0, false, 0}, grey));
}

INSTANTIATE_TEST_SUITE_P(Letters, LetterKey,
                         ::testing::Values(Letter{'H', 0, -1}, Letter{'P', 0, 1},
                                           Letter{'K', -1, 0}, Letter{'M', 1, 0}),
                         [](const ::testing::TestParamInfo<Letter>& info) {
                             return std::string(1, info.param.letter);
                         });

// The gold a few steps away, nothing on the way, and nothing on the cell right of it.
bool goldNearWithRoomRightOfIt(const Placements& f) {
    Cell right{f.gold.x + 1, f.gold.y};
    return f.gold != startCell && itemsAt(f, f.gold) == 1 && !underStatusText(f.gold) &&
           f.gold.x < fieldCols && itemsAt(f, right) == 0 && walkLength(startCell, f.gold) <= 10 &&
           walkIsClear(f, startCell, f.gold, {f.gold});
}

class AtTheGoldPrompt : public ::testing::Test {
protected:
    void SetUp() override {
        auto clock = findClock(goldNearWithRoomRightOfIt, searchFrom, searchSpan);
        ASSERT_TRUE(clock);
        run.reset(new GameRun(*clock));
        ASSERT_TRUE(run->start()) << run->why();
        gold = run->field().gold;
        ASSERT_TRUE(run->press(walkBytes(startCell, gold))) << run->why();
        ASSERT_EQ(burstScreen().differences(run->screen()), "") << run->why();
    }
    std::unique_ptr<GameRun> run;
    Cell gold{0, 0};
};

// The arrow's prefix ends the wait; its second code is the next key the game reads.
TEST_F(AtTheGoldPrompt, AnArrowEndsTheWaitAndStillMovesThePlayer) {
    ASSERT_TRUE(run->press(keys::right)) << run->why();
    EXPECT_EQ(clearedScreen(Progress{0, true, 500}, Cell{gold.x + 1, gold.y}, white)
                  .differences(run->screen()),
              "")
        << run->why();
}

TEST_F(AtTheGoldPrompt, EscapeOnlyEndsTheWait) {
    ASSERT_TRUE(run->press(keys::escape)) << run->why();
    EXPECT_EQ(clearedScreen(Progress{0, true, 500}, gold, white).differences(run->screen()), "")
        << run->why();
    EXPECT_TRUE(
        step(*run, keys::right, gold, Cell{gold.x + 1, gold.y}, Progress{0, true, 500}, white));
    ASSERT_TRUE(run->pressEscapeToEnd()) << run->why();
    EXPECT_EQ(run->pty().describeStatus(), "exit 0");
}

}  // namespace
