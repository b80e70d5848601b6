// The terminal's pen as far as the renderer has put it there: where the cursor stands, and the
// colours, attributes and character set the next glyph is drawn in.
#ifndef DOTGOLD_CONSOLE_HOST_PEN_H
#define DOTGOLD_CONSOLE_HOST_PEN_H

namespace console_host {

struct Pen {
    int cursorX = -1;  // -1: not known (a fresh terminal): the next move is absolute
    int cursorY = -1;
    // Just printed in the last column: the cursor stands there and the next glyph goes to the
    // start of the row below (autowrap), while relative moves from there differ from one
    // terminal to another.
    bool wrapPending = false;
    int fg = -1;  // the current SGR colours as console colour numbers; -1: not known
    int bg = -1;
    // Whether anything but the colours (bold, reverse, ...) may be set: not known until the
    // first SGR of this renderer, which resets them.
    bool attributesKnown = false;
    bool bold = false;  // on a terminal of 8 colours, for a bright foreground
    // The CharacterSet that G0 holds, on a terminal without UTF-8; -1: not known.
    int characterSet = -1;
};

}  // namespace console_host

#endif
