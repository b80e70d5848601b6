/*
 * Writes cursor moves and positions into a std::string with the bytes that moveCost and
 * cursorPositionCost count.
 */
#include "renderer/cursor_moves.h"

namespace console_host {

void appendMove(std::string& out, Move move, int n) {
    const MoveBytes& b = moveBytes[(int)move];
    if (b.repeated) {
        // A carriage return goes once whatever n; line feeds, backspaces and reverse indexes
        // repeat n times.
        int times = b.once ? 1 : n;
        if (b.length == 1)
            out.append((size_t)times, b.repeated[0]);
        else
            for (int i = 0; i < times; ++i) out.append(b.repeated, (size_t)b.length);
        return;
    }
    out += "\x1b[";
    if (n != 1) appendNumber(out, n);
    out += b.final;
}

void appendCursorPosition(std::string& out, int x, int y) {
    out += "\x1b[";
    // Parameters are 1-based, a 0 coordinate left out: (0, 4) gives ESC [ 5 H, (2, 0) gives ESC [
    // ; 3 H.
    if (y != 0) appendNumber(out, y + 1);
    if (x != 0) {
        out += ';';
        appendNumber(out, x + 1);
    }
    out += 'H';
}

}  // namespace console_host
