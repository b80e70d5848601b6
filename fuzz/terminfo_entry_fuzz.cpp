// Any bytes where a compiled terminfo entry is looked for (TERMINFO and ~/.terminfo are the
// user's to fill): the reader never reads past them, and what it reads does not depend on
// bytes after them.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "terminfo/terminfo_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    console_host::TerminfoEntry entry{};
    const bool read = console_host::readCompiledEntry(data, size, &entry);
    if (read && entry.colours < -1) abort();
    // The same bytes with more after them: an entry read is read the same.
    std::vector<unsigned char> longer(data, data + size);
    longer.resize(size + 64, 0xff);
    console_host::TerminfoEntry again{};
    if (read && (!console_host::readCompiledEntry(longer.data(), longer.size(), &again) ||
                 memcmp(&again, &entry, sizeof entry) != 0))
        abort();
    return 0;
}
