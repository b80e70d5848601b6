// The SGR that brings the pen to the colours of the next glyph, setting only what changes: what
// it must say, worked out from the pen, and then its bytes. No system calls.
//
// Every colour is sent as a colour, never as the terminal's default: those are the console's
// only on a dark theme. So light grey is 37 and black 40 on every terminal.
#ifndef DOTGOLD_CONSOLE_HOST_COLOUR_CHANGE_H
#define DOTGOLD_CONSOLE_HOST_COLOUR_CHANGE_H

#include <string>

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

// The SGR's bytes: nothing when it sends nothing.
void appendColourChange(std::string& out, const ColourChange& change, bool eightColours);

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
