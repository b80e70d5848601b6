// The terminal's entry in the terminfo database, read through ncurses' libtinfo where the
// build has it. A build without it has no database: every terminal is unknown to it.
#ifndef DOTGOLD_HOST_TERMINFO_LOOKUP_H
#define DOTGOLD_HOST_TERMINFO_LOOKUP_H

#include "terminal_abilities.h"

namespace host {

// The entry of the terminal type term, for the terminal on fd; false when there is none.
bool lookUpTerminfo(const char* term, int fd, TerminfoEntry* entry);
// Whether this build has the database at all: without it there is nothing to look up.
extern const bool terminfoBuiltIn;

}  // namespace host

#endif
