#include "colour_change.h"

#include <stdint.h>

#include "cursor_moves.h"
#include "screen_buffer.h"

namespace host {

namespace {

// The console's start foreground, light grey: what the first SGR sets when a blank asks for
// none.
const int startForeground = startAttribute & 0x0F;

// The SGR parameters of the 16 console colours. The console counts blue as bit 0 and red as
// bit 2, ANSI red as 0 and blue as 2; the bright ones (bit 3) are 90-97 and 100-107.
const uint8_t foregroundParameter[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                         90, 94, 92, 96, 91, 95, 93, 97};
const uint8_t backgroundParameter[16] = {40,  44,  42,  46,  41,  45,  43,  47,
                                         100, 104, 102, 106, 101, 105, 103, 107};

}  // namespace

ColourChange colourChange(const Pen& pen, int fg, int bg, bool eightColours) {
    if (eightColours) bg &= 7;
    bool anyFg = fg == anyForeground;
    bool wantBold = eightColours && !anyFg && (fg & 8);
    ColourChange c;
    c.reset = !pen.attributesKnown || (pen.bold && !anyFg && !wantBold);
    // Only the first SGR resets for a blank: it sets a foreground all the same.
    if (c.reset && anyFg) {
        fg = startForeground;
        anyFg = false;
    }
    c.bold = wantBold && !pen.bold;
    if (!anyFg && (c.reset || fg != pen.fg)) c.fg = fg;
    if (c.reset || bg != pen.bg) c.bg = bg;
    return c;
}

void appendColourChange(std::string& out, const ColourChange& change, bool eightColours) {
    if (!change.sendsAnything()) return;
    out += "\x1b[";
    // A reset is the empty first parameter: every parameter after it follows a ';'.
    bool first = !change.reset;
    auto parameter = [&](int n) {
        if (!first) out += ';';
        appendNumber(out, n);
        first = false;
    };
    if (change.bold) parameter(1);
    if (change.fg >= 0) parameter(foregroundParameter[eightColours ? change.fg & 7 : change.fg]);
    if (change.bg >= 0) parameter(backgroundParameter[change.bg]);
    out += 'm';
}

void applyColourChange(Pen& pen, const ColourChange& change) {
    if (!change.sendsAnything()) return;
    if (change.reset) pen.bold = false;
    if (change.bold) pen.bold = true;
    if (change.fg >= 0) pen.fg = change.fg;
    if (change.bg >= 0) pen.bg = change.bg;
    pen.attributesKnown = true;
}

}  // namespace host
