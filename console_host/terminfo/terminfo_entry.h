// A compiled terminfo entry, as the terminfo database keeps it in a file of its own: the
// three abilities the host asks of a terminal, read from the file's bytes. No system calls:
// terminfo_lookup.cpp finds and reads the file.
#ifndef DOTGOLD_CONSOLE_HOST_TERMINFO_ENTRY_H
#define DOTGOLD_CONSOLE_HOST_TERMINFO_ENTRY_H

#include <stddef.h>

#include "terminfo/terminal_abilities.h"

namespace console_host {

// The entry in the first size bytes of a compiled entry's file, in either of its two forms
// (numbers of 16 bits, or of 32 bits as tic writes them where a number needs it). False when
// the bytes are not such an entry, or end before the abilities asked: the file is then not
// one the host can read. An ability the entry leaves out, or cancels, is absent.
bool readCompiledEntry(const unsigned char* bytes, size_t size, TerminfoEntry* entry);

// How many of a file's first bytes hold every ability asked, in any entry tic writes: its
// names are at most 512 bytes, and the abilities asked come before its string table.
constexpr size_t compiledEntryPrefix = 4096;

}  // namespace console_host

#endif
