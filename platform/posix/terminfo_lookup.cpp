#include "terminfo_lookup.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "terminfo/terminfo_entry.h"
#include "terminfo/terminfo_places.h"

#ifndef DOTGOLD_TERMINFO_DIRS
#error "DOTGOLD_TERMINFO_DIRS names the system's terminfo directories, parted by ':'"
#endif

namespace console_host {

namespace {

// The first bytes of a file, as many as an entry's abilities need. Not blocking: a file that
// is a pipe or a device is no entry, and must not hold the game up.
bool readPrefix(const char* path, unsigned char* bytes, size_t capacity, size_t* size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    *size = 0;
    while (*size < capacity) {
        ssize_t n = read(fd, bytes + *size, capacity - *size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        *size += (size_t)n;
    }
    close(fd);
    return *size > 0;
}

}  // namespace

bool lookUpTerminfo(const char* term, TerminfoEntry* entry) {
    const TerminfoPlaces places{getenv("TERMINFO"), getenv("HOME"), getenv("TERMINFO_DIRS"),
                                DOTGOLD_TERMINFO_DIRS};
    TerminfoPaths paths(term, places);
    char path[4096];
    unsigned char bytes[compiledEntryPrefix];
    size_t size = 0;
    while (paths.next(path, sizeof path))
        if (readPrefix(path, bytes, sizeof bytes, &size) && readCompiledEntry(bytes, size, entry))
            return true;
    return false;
}

}  // namespace console_host
