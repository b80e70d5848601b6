#include "cursor_moves.h"

namespace host {

namespace {

// A move is either the same bytes once a cell (or once in all), or a control sequence with one
// count, which is left out when it is 1: ESC [ n final.
struct MoveBytes {
    const char* repeated;  // null for a counted one
    bool once;             // the repeated bytes go once, whatever the count
    char final;
};

const MoveBytes moveBytes[] = {
    /* none */ {"", true, 0},
    /* lineFeeds */ {"\n", false, 0},
    /* down */ {nullptr, false, 'B'},
    /* reverseIndex */ {"\x1bM", false, 0},
    /* up */ {nullptr, false, 'A'},
    /* backspaces */ {"\b", false, 0},
    /* back */ {nullptr, false, 'D'},
    /* forward */ {nullptr, false, 'C'},
    /* carriageReturn */ {"\r", true, 0},
};

const MoveBytes& bytesOf(Move move) { return moveBytes[(int)move]; }

int length(const char* s) {
    int n = 0;
    while (s[n]) ++n;
    return n;
}

// The ways of each direction, the one preferred at equal cost first.
struct Ways {
    Move first;
    Move second;
};
const Ways waysOf[] = {
    /* down */ {Move::lineFeeds, Move::down},
    /* up */ {Move::up, Move::reverseIndex},
    /* left */ {Move::backspaces, Move::back},
    /* right */ {Move::forward, Move::forward},
};

}  // namespace

int decimalDigits(int n) {
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

void appendNumber(std::string& out, int n) {
    char digits[12];
    int count = 0;
    do {
        digits[count++] = (char)('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (count > 0) out += digits[--count];
}

int moveCost(Move move, int n) {
    const MoveBytes& b = bytesOf(move);
    if (!b.repeated) return n == 1 ? 3 : 3 + decimalDigits(n);
    return length(b.repeated) * (b.once ? 1 : n);
}

void appendMove(std::string& out, Move move, int n) {
    const MoveBytes& b = bytesOf(move);
    if (b.repeated) {
        for (int i = 0; i < (b.once ? 1 : n); ++i) out += b.repeated;
        return;
    }
    out += "\x1b[";
    if (n != 1) appendNumber(out, n);
    out += b.final;
}

Way cheapestWay(Direction direction, int n) {
    const Ways& ways = waysOf[(int)direction];
    Way first{ways.first, moveCost(ways.first, n)};
    Way second{ways.second, moveCost(ways.second, n)};
    return second.cost < first.cost ? second : first;
}

int cursorPositionCost(int x, int y) {
    return 3 + (y == 0 ? 0 : decimalDigits(y + 1)) + (x == 0 ? 0 : 1 + decimalDigits(x + 1));
}

void appendCursorPosition(std::string& out, int x, int y) {
    out += "\x1b[";
    if (y != 0) appendNumber(out, y + 1);
    if (x != 0) {
        out += ';';
        appendNumber(out, x + 1);
    }
    out += 'H';
}

}  // namespace host
