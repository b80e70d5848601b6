// Text from outside the program (a variable of the environment) as a message to the player may
// show it: a byte that is not printable ASCII would be a control to the terminal that shows the
// message (ESC starts a sequence, BEL rings, 0x9B is CSI on an 8-bit terminal), so it is shown
// as \x and its two hex digits, and the backslash itself doubled, so that nothing shown can be
// taken for another byte. No system calls.
#ifndef DOTGOLD_CONSOLE_HOST_PRINTABLE_TEXT_H
#define DOTGOLD_CONSOLE_HOST_PRINTABLE_TEXT_H

#include <string>

namespace console_host {

std::string printableText(const char* text);

}  // namespace console_host

#endif
