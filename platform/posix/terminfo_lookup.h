// The terminal's entry in the terminfo database: the files where it may be (terminfo_places.h)
// tried in turn, the first that holds a compiled entry read (terminfo_entry.h).
#ifndef DOTGOLD_CONSOLE_HOST_TERMINFO_LOOKUP_H
#define DOTGOLD_CONSOLE_HOST_TERMINFO_LOOKUP_H

#include "terminfo/terminal_abilities.h"

namespace console_host {

// The entry of the terminal type term, found where the environment and the build say;
// false when there is none.
bool lookUpTerminfo(const char* term, TerminfoEntry* entry);

}  // namespace console_host

#endif
