// A build without ncurses' libtinfo: no terminfo database, so every terminal keeps the
// built-in VT subset (and "dumb" is still known by its name).
#include "terminfo_lookup.h"

namespace host {

const bool terminfoBuiltIn = false;

bool lookUpTerminfo(const char*, int, TerminfoEntry*) { return false; }

}  // namespace host
