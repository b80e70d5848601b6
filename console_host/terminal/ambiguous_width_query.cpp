#include "terminal/ambiguous_width_query.h"

#include <string.h>

namespace console_host {

const char ambiguousWidthQuestion[] = "\r\xe2\x96\x93\x1b[6n";
// Two blanks, over the one cell or the two that ▓ took; not an erase (ESC [ K), which the host
// sends no terminal without back-colour erase.
const char ambiguousWidthErase[] = "\r  \r";

namespace {

// Printed in the first column, ▓ leaves the cursor in the second if it took one cell, in the
// third if it took two.
const int wideColumn = 3;

}  // namespace

bool askAmbiguousWide(TerminalPort& terminal, KeyDecoder& decoder, KeyQueue& keys,
                      bool* repaintOwed) {
    if (!terminal.write(ambiguousWidthQuestion, strlen(ambiguousWidthQuestion))) return false;
    decoder.expectCursorReport();
    const long long deadline = terminal.nowMs() + ambiguousWidthWaitMs;
    int row = 0;
    int column = 0;
    bool listening = true;
    while (listening && !decoder.cursorReport(&row, &column)) {
        long long left = deadline - terminal.nowMs();
        if (left <= 0) break;
        uint8_t bytes[64];
        size_t count = 0;
        switch (terminal.waitForInput(bytes, sizeof bytes, &count, (int)left)) {
        case InputWait::Input: decoder.feed(bytes, count, keys); break;
        case InputWait::Interrupted: break;
        case InputWait::Repaint: *repaintOwed = true; break;
        case InputWait::Timeout:
        case InputWait::Closed: listening = false; break;
        }
    }
    terminal.write(ambiguousWidthErase, strlen(ambiguousWidthErase));
    return decoder.cursorReport(&row, &column) && column == wideColumn;
}

}  // namespace console_host
