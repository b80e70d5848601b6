// ASCII letters in lower case, whatever the locale: the names the host compares (locales'
// character sets, commands) are ASCII. By hand rather than by tolower, whose case tables are
// the C library's pages, held for the rest of the run for a few letters.
#ifndef DOTGOLD_CONSOLE_HOST_ASCII_H
#define DOTGOLD_CONSOLE_HOST_ASCII_H

namespace console_host {

inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

}  // namespace console_host

#endif
