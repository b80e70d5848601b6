// The cursor moves the renderer plans with and the benchmark's lower bound counts with: each
// way's bytes take a real terminal (libvterm) where the way says, and cost what they are long;
// the cheapest way of each direction is the one a person would pick by counting bytes.
#include "renderer/cursor_moves.h"

#include <gtest/gtest.h>

#include <string>

#include "vterm_screen.h"

using console_host::appendCursorPosition;
using console_host::appendMove;
using console_host::cheapestWay;
using console_host::cursorPositionCost;
using console_host::Direction;
using console_host::Move;
using console_host::moveCost;

namespace {

const int cols = 80;
const int rows = 25;
// Far enough from every edge for the largest move below.
const int startX = 40;
const int startY = 12;

struct MoveCase {
    Move move;
    int dx;  // where n of it takes the cursor, per cell
    int dy;
    bool toColumnOne;
};

const MoveCase moves[] = {
    {Move::lineFeeds, 0, 1, false},     {Move::down, 0, 1, false},
    {Move::reverseIndex, 0, -1, false}, {Move::up, 0, -1, false},
    {Move::backspaces, -1, 0, false},   {Move::back, -1, 0, false},
    {Move::forward, 1, 0, false},       {Move::carriageReturn, 0, 0, true},
};

TEST(CursorMoves, EachWayTakesATerminalWhereItSaysForWhatItCosts) {
    for (const MoveCase& m : moves) {
        for (int n = 1; n <= 11; ++n) {
            SCOPED_TRACE("move " + std::to_string((int)m.move) + ", n " + std::to_string(n));
            std::string bytes;
            appendMove(bytes, m.move, n);
            EXPECT_EQ(moveCost(m.move, n), (int)bytes.size());
            VtermScreen screen(cols, rows);
            // Line feed is a line feed alone (new-line mode off, as the host's raw output has it):
            // it keeps the column.
            screen.feed("\x1b[13;41H");
            ASSERT_EQ(screen.cursorX(), startX);
            ASSERT_EQ(screen.cursorY(), startY);
            screen.feed(bytes);
            EXPECT_EQ(screen.cursorX(), m.toColumnOne ? 0 : startX + m.dx * n);
            EXPECT_EQ(screen.cursorY(), startY + m.dy * n);
        }
    }
}

TEST(CursorMoves, AnAbsoluteMoveReachesEveryCellForWhatItCosts) {
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            std::string bytes;
            appendCursorPosition(bytes, x, y);
            ASSERT_EQ(cursorPositionCost(x, y), (int)bytes.size()) << x << "," << y;
            VtermScreen screen(cols, rows);
            screen.feed("\x1b[25;80H");
            screen.feed(bytes);
            ASSERT_EQ(screen.cursorX(), x) << bytes.substr(1);
            ASSERT_EQ(screen.cursorY(), y) << bytes.substr(1);
        }
    }
}

struct Cheapest {
    Direction direction;
    int n;
    Move move;
    int cost;
};

// Of two that cost the same, the first of the direction's ways: line feeds, CUU, backspaces.
const Cheapest cheapest[] = {
    {Direction::down, 1, Move::lineFeeds, 1},  {Direction::down, 4, Move::lineFeeds, 4},
    {Direction::down, 5, Move::down, 4},       {Direction::down, 12, Move::down, 5},
    {Direction::up, 1, Move::reverseIndex, 2}, {Direction::up, 2, Move::up, 4},
    {Direction::up, 10, Move::up, 5},          {Direction::left, 4, Move::backspaces, 4},
    {Direction::left, 5, Move::back, 4},       {Direction::right, 1, Move::forward, 3},
    {Direction::right, 100, Move::forward, 6},
};

TEST(CursorMoves, TheCheapestWayOfEachDirection) {
    for (const Cheapest& c : cheapest) {
        SCOPED_TRACE("direction " + std::to_string((int)c.direction) + ", n " +
                     std::to_string(c.n));
        console_host::Way way = cheapestWay(c.direction, c.n);
        EXPECT_EQ(way.move, c.move);
        EXPECT_EQ(way.cost, c.cost);
    }
}

}  // namespace
