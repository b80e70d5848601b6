/*
 * Finds the first readable compiled terminfo entry for a terminal type, trying each path the
 * TERMINFO, HOME and TERMINFO_DIRS variables and the built-in directories give, in turn.
 */
#include "terminfo/terminfo_lookup.h"

#include <stdlib.h>

#include "terminfo/terminfo_entry.h"
#include "terminfo/terminfo_places.h"

#ifndef DOTGOLD_TERMINFO_DIRS
#error "DOTGOLD_TERMINFO_DIRS names the system's terminfo directories, parted by ':'"
#endif

namespace console_host {

bool lookUpTerminfo(const char* type, const ReadFile& readFile, TerminfoEntry* entry) {
    const TerminfoPlaces places{getenv("TERMINFO"), getenv("HOME"), getenv("TERMINFO_DIRS"),
                                DOTGOLD_TERMINFO_DIRS};
    TerminfoPaths paths(type, places);
    char path[4096];
    unsigned char bytes[compiledEntryPrefix];
    size_t size = 0;
    // A file that cannot be read, or holds no entry, moves on to the next path.
    while (paths.next(path, sizeof path))
        if (readFile(path, bytes, sizeof bytes, &size) && readCompiledEntry(bytes, size, entry))
            return true;
    return false;
}

}  // namespace console_host
