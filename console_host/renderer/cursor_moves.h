// The ways a VT terminal's cursor is moved, each with its bytes and what they cost: the one cost
// model of cursor moves, which the renderer plans its moves with and the benchmark's lower bound
// counts with. No system calls.
//
// The bytes go to any Out that takes them as std::string does (+= a character or a string,
// append of n bytes or of n times one): the frame's string, or a count of them.
#ifndef DOTGOLD_CONSOLE_HOST_CURSOR_MOVES_H
#define DOTGOLD_CONSOLE_HOST_CURSOR_MOVES_H

#include <stddef.h>

namespace console_host {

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

// The bytes of each move: the same bytes once a cell (or once in all), or a control sequence
// with one count, which is left out when it is 1: ESC [ n final. Indexed by Move.
struct MoveBytes {
    const char* repeated;  // null for a counted one
    int length;            // of repeated
    bool once;             // repeated goes once, whatever the count
    char final;
};
inline constexpr MoveBytes moveBytes[] = {
    /* none */ {"", 0, true, 0},
    /* lineFeeds */ {"\n", 1, false, 0},
    /* down */ {nullptr, 0, false, 'B'},
    /* reverseIndex */ {"\x1bM", 2, false, 0},
    /* up */ {nullptr, 0, false, 'A'},
    /* backspaces */ {"\b", 1, false, 0},
    /* back */ {nullptr, 0, false, 'D'},
    /* forward */ {nullptr, 0, false, 'C'},
    /* carriageReturn */ {"\r", 1, true, 0},
};

// The ways of each direction, the one preferred at equal cost first. Indexed by Direction.
struct Ways {
    Move first;
    Move second;
};
inline constexpr Ways waysOf[] = {
    /* down */ {Move::lineFeeds, Move::down},
    /* up */ {Move::up, Move::reverseIndex},
    /* left */ {Move::backspaces, Move::back},
    /* right */ {Move::forward, Move::forward},
};

// The decimal digits of n >= 0.
inline int decimalDigits(int n) {
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// The bytes of n of the move, and their count. (Inline: the renderer weighs moves for every
// cell it prints.)
inline int moveCost(Move move, int n) {
    const MoveBytes& b = moveBytes[(int)move];
    if (!b.repeated) return n == 1 ? 3 : 3 + decimalDigits(n);
    return b.length * (b.once ? 1 : n);
}
template <class Out>
void appendMove(Out& out, Move move, int n);

// The cheapest of the ways that move n cells in that direction (n > 0); of two that cost the
// same, the one the table lists first. Printing cells again, which also moves the cursor right,
// is the renderer's to weigh: it depends on what the terminal shows.
inline Way cheapestWay(Direction direction, int n) {
    const Ways& ways = waysOf[(int)direction];
    Way first{ways.first, moveCost(ways.first, n)};
    Way second{ways.second, moveCost(ways.second, n)};
    return second.cost < first.cost ? second : first;
}

// ESC [ row ; col H to the 0-based cell (x, y), each 1 left out (an empty parameter is its
// default): ESC [ H, ESC [ row H, ESC [ ; col H.
inline int cursorPositionCost(int x, int y) {
    return 3 + (y == 0 ? 0 : decimalDigits(y + 1)) + (x == 0 ? 0 : 1 + decimalDigits(x + 1));
}
template <class Out>
void appendCursorPosition(Out& out, int x, int y);

// n >= 0 written in decimal at `to`; how many digits.
inline int writeNumber(char* to, int n) {
    int count = decimalDigits(n);
    for (int i = count - 1; i >= 0; --i, n /= 10) to[i] = (char)('0' + n % 10);
    return count;
}

template <class Out>
void appendMove(Out& out, Move move, int n) {
    const MoveBytes& b = moveBytes[(int)move];
    if (b.repeated) {
        int times = b.once ? 1 : n;
        if (b.length == 1)
            out.append((size_t)times, b.repeated[0]);
        else
            for (int i = 0; i < times; ++i) out.append(b.repeated, (size_t)b.length);
        return;
    }
    char bytes[16] = {'\x1b', '['};
    int length = 2;
    if (n != 1) length += writeNumber(bytes + length, n);
    bytes[length++] = b.final;
    out.append(bytes, (size_t)length);
}

template <class Out>
void appendCursorPosition(Out& out, int x, int y) {
    char bytes[32] = {'\x1b', '['};
    int length = 2;
    if (y != 0) length += writeNumber(bytes + length, y + 1);
    if (x != 0) {
        bytes[length++] = ';';
        length += writeNumber(bytes + length, x + 1);
    }
    bytes[length++] = 'H';
    out.append(bytes, (size_t)length);
}

}  // namespace console_host

#endif
