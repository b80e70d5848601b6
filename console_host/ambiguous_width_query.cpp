#include "ambiguous_width_query.h"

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

bool askAmbiguousWide(ReplyLine& terminal, KeyDecoder& decoder, KeyQueue& keys) {
    if (!terminal.send(ambiguousWidthQuestion, strlen(ambiguousWidthQuestion))) return false;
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
        switch (terminal.read(bytes, sizeof bytes, &count, (int)left)) {
        case ReplyLine::Read::input: decoder.feed(bytes, count, keys); break;
        case ReplyLine::Read::signal: break;  // the main flow sees to it; the wait goes on
        case ReplyLine::Read::timeout:
        case ReplyLine::Read::closed: listening = false; break;
        }
    }
    terminal.send(ambiguousWidthErase, strlen(ambiguousWidthErase));
    return decoder.cursorReport(&row, &column) && column == wideColumn;
}

}  // namespace console_host
