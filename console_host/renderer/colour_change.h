// The SGR that brings the pen to the colours of the next glyph, setting only what changes: what
// it must say, worked out from the pen, and then its bytes. No system calls.
//
// Every colour is sent as a colour, never as the terminal's default: those are the console's
// only on a dark theme. So light grey is 37 and black 40 on every terminal.
#ifndef DOTGOLD_CONSOLE_HOST_COLOUR_CHANGE_H
#define DOTGOLD_CONSOLE_HOST_COLOUR_CHANGE_H

#include <stdint.h>

#include "renderer/pen.h"
#include "windows_console/screen_buffer.h"

namespace console_host {

// A blank shows no foreground, so drawing one may leave the foreground as it is.
const int anyForeground = -1;
// The console's start foreground, light grey: what the first SGR sets when a blank asks for
// none.
const int startForeground = startAttribute & 0x0F;

struct ColourChange {
    bool reset = false;  // the empty first parameter, which stands for 0: every attribute off
    bool bold = false;   // 1
    int fg = -1;         // the console colour set, or -1: left as it is
    int bg = -1;
    bool sendsAnything() const { return reset || bold || fg >= 0 || bg >= 0; }
};

// What the SGR before a glyph in fg (or anyForeground) on bg must say, from the pen as it is.
//
// Until the first one the terminal may hold any attributes (bold, reverse, underline: whatever
// was there before the program), so the first one resets them and sets both colours:
// ESC [ ; 3 7 ; 4 0 m. A terminal of 8 colours (eightColours) shows a bright foreground as bold
// and its base colour, and a bright background as its base colour. Bold goes off only with a
// reset (SGR 22 is not in every VT terminal), which sets both colours again.
// (Inline, as the pen's update below: the renderer asks before every glyph it prints.)
inline ColourChange colourChange(const Pen& pen, int fg, int bg, bool eightColours) {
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

// The SGR parameters of the 16 console colours, as they are sent. The console counts blue as
// bit 0 and red as bit 2, ANSI red as 0 and blue as 2; the bright ones (bit 3) are 90-97 and
// 100-107.
inline constexpr char foregroundParameter[16][3] = {"30", "34", "32", "36", "31", "35", "33", "37",
                                                    "90", "94", "92", "96", "91", "95", "93", "97"};
inline constexpr char backgroundParameter[16][4] = {"40",  "44",  "42",  "46",  "41",  "45",
                                                    "43",  "47",  "100", "104", "102", "106",
                                                    "101", "105", "103", "107"};

// The SGR's bytes, to an Out as cursor_moves.h's, in one piece: nothing when it sends nothing.
template <class Out>
void appendColourChange(Out& out, const ColourChange& change, bool eightColours) {
    if (!change.sendsAnything()) return;
    char bytes[16] = {'\x1b', '['};
    int length = 2;
    // A reset is the empty first parameter: every parameter after it follows a ';'.
    bool first = !change.reset;
    auto parameter = [&](const char* digits) {
        if (!first) bytes[length++] = ';';
        for (int i = 0; i < 3 && digits[i]; ++i) bytes[length++] = digits[i];  // 3 at most
        first = false;
    };
    if (change.bold) parameter("1");
    if (change.fg >= 0) parameter(foregroundParameter[eightColours ? change.fg & 7 : change.fg]);
    if (change.bg >= 0) parameter(backgroundParameter[change.bg]);
    bytes[length++] = 'm';
    out.append(bytes, (size_t)length);
}

// The SGR's bytes counted, without writing them: ESC [ and m, a ';' before each parameter but
// the first (before the first too after a reset, the empty parameter), bold's 1, a colour's
// two digits (on 8 colours too), a bright background's three.
inline int colourChangeCost(const ColourChange& change) {
    if (!change.sendsAnything()) return 0;
    int parameters = change.bold + (change.fg >= 0) + (change.bg >= 0);
    int digits =
        change.bold + (change.fg >= 0 ? 2 : 0) + (change.bg >= 0 ? (change.bg >= 8 ? 3 : 2) : 0);
    return 3 + digits + (change.reset ? parameters : parameters - 1);
}

// The pen once the SGR is sent.
inline void applyColourChange(Pen& pen, const ColourChange& change) {
    if (!change.sendsAnything()) return;
    if (change.reset) pen.bold = false;
    if (change.bold) pen.bold = true;
    if (change.fg >= 0) pen.fg = change.fg;
    if (change.bg >= 0) pen.bg = change.bg;
    pen.attributesKnown = true;
}

}  // namespace console_host

#endif
