// What the C libraries the host runs on do differently, kept in this one place: how printed
// text reaches the screen buffer, the program's name for messages, and the character set of the
// locale, and how the monotonic clock is read. glibc on Linux; macOS and the BSDs, whose stdio
// is the BSD one.
#ifndef DOTGOLD_POSIX_C_LIBRARY_H
#define DOTGOLD_POSIX_C_LIBRARY_H

#include <stddef.h>
#include <time.h>

namespace posix {
namespace c_library {

// From here on, everything the program prints to stdout goes to write, at once and in the
// order printed (stdout is unbuffered), so that text and console calls keep their order.
// False, with stdout left as it was, when the C library cannot make the stream.
bool routePrintedText(void (*write)(const char* bytes, size_t count));

// The name the program was started by, without its folder: the first word of its messages.
const char* programName();

// Whether the locale the user asked for has UTF-8 as its character set, as the C library has
// it installed. The program's own locale (C, for the game's printf) stays as it is.
bool localeIsUtf8();

// The monotonic clock (CLOCK_MONOTONIC), now.
void readMonotonicClock(timespec* now);

}  // namespace c_library
}  // namespace posix

#endif
