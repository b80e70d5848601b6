// The terminal's entry in the terminfo database: the files where it may be (terminfo_places.h)
// tried in turn, the first that holds a compiled entry read (terminfo_entry.h). The files are
// read by the platform.
#ifndef DOTGOLD_CONSOLE_HOST_TERMINFO_LOOKUP_H
#define DOTGOLD_CONSOLE_HOST_TERMINFO_LOOKUP_H

#include <stddef.h>

#include <functional>

#include "terminfo/terminal_abilities.h"

namespace console_host {

// The first bytes of the file at path, up to capacity, into bytes and *size; false when there
// are none.
using ReadFile =
    std::function<bool(const char* path, unsigned char* bytes, size_t capacity, size_t* size)>;

// The entry of the terminal type, found where the environment (TERMINFO, HOME, TERMINFO_DIRS)
// and the build say; false when there is none.
bool lookUpTerminfo(const char* type, const ReadFile& readFile, TerminfoEntry* entry);

}  // namespace console_host

#endif
