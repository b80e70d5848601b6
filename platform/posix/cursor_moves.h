// The ways a VT terminal's cursor is moved, each with its bytes and what they cost: the one cost
// model of cursor moves, which the renderer plans its moves with and the benchmark's lower bound
// counts with. No system calls.
#ifndef DOTGOLD_HOST_CURSOR_MOVES_H
#define DOTGOLD_HOST_CURSOR_MOVES_H

#include <string>

namespace host {

// Each way moves the cursor n cells (n > 0) in one direction, from where it stands.
enum class Move {
    none,
    lineFeeds,       // LF n times: down n rows in the same column (the output is raw)
    down,            // ESC [ n B
    reverseIndex,    // ESC M n times: up n rows (it scrolls only on the top row, which nothing
                     // moves up from)
    up,              // ESC [ n A
    backspaces,      // BS n times
    back,            // ESC [ n D
    forward,         // ESC [ n C
    carriageReturn,  // CR: to column 1 of the row, whatever n
};

enum class Direction { down, up, left, right };

struct Way {
    Move move;
    int cost;  // bytes
};

// The bytes of n of the move, and their count.
int moveCost(Move move, int n);
void appendMove(std::string& out, Move move, int n);

// The cheapest of the ways that move n cells in that direction (n > 0); of two that cost the
// same, the one the table lists first. Printing cells again, which also moves the cursor right,
// is the renderer's to weigh: it depends on what the terminal shows.
Way cheapestWay(Direction direction, int n);

// ESC [ row ; col H to the 0-based cell (x, y), each 1 left out (an empty parameter is its
// default): ESC [ H, ESC [ row H, ESC [ ; col H.
int cursorPositionCost(int x, int y);
void appendCursorPosition(std::string& out, int x, int y);

// The decimal digits of n >= 0, and n appended in them without taking memory from the heap.
int decimalDigits(int n);
void appendNumber(std::string& out, int n);

}  // namespace host

#endif
