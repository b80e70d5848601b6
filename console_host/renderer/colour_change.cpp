#include "renderer/colour_change.h"

#include <stdint.h>

#include "renderer/cursor_moves.h"

namespace console_host {

namespace {

// The SGR parameters of the 16 console colours. The console counts blue as bit 0 and red as
// bit 2, ANSI red as 0 and blue as 2; the bright ones (bit 3) are 90-97 and 100-107.
const uint8_t foregroundParameter[16] = {30, 34, 32, 36, 31, 35, 33, 37,
                                         90, 94, 92, 96, 91, 95, 93, 97};
const uint8_t backgroundParameter[16] = {40,  44,  42,  46,  41,  45,  43,  47,
                                         100, 104, 102, 106, 101, 105, 103, 107};

}  // namespace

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

}  // namespace console_host
