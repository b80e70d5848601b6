// The terminfo database through ncurses' libtinfo: its own parser of the compiled entries,
// rather than one of ours.
#include "terminfo_lookup.h"

#include <curses.h>
#include <term.h>

namespace host {

const bool terminfoBuiltIn = true;

bool lookUpTerminfo(const char* term, int fd, TerminfoEntry* entry) {
    int error = 0;
    // With a place for the error, a missing entry is reported there rather than printed.
    if (setupterm(term, fd, &error) != OK) return false;
    const char* cup = tigetstr("cup");
    entry->cursorAddress = cup != nullptr && cup != (const char*)-1;
    entry->colours = tigetnum("colors");
    entry->backColourErase = tigetflag("bce") > 0;
    del_curterm(cur_term);
    return true;
}

}  // namespace host
