// The SGR that brings the pen to the colours of the next glyph, setting only what changes: what
// it must say, worked out from the pen, and then its bytes. No system calls.
//
// Every colour is sent as a colour, never as the terminal's default: those are the console's
// only on a dark theme. So light grey is 37 and black 40 on every terminal.
#ifndef DOTGOLD_HOST_COLOUR_CHANGE_H
#define DOTGOLD_HOST_COLOUR_CHANGE_H

#include <string>

#include "pen.h"

namespace host {

// A blank shows no foreground, so drawing one may leave the foreground as it is.
const int anyForeground = -1;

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
ColourChange colourChange(const Pen& pen, int fg, int bg, bool eightColours);

// The SGR's bytes: nothing when it sends nothing.
void appendColourChange(std::string& out, const ColourChange& change, bool eightColours);

// The pen once the SGR is sent.
void applyColourChange(Pen& pen, const ColourChange& change);

}  // namespace host

#endif
