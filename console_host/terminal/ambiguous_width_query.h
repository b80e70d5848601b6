// Asking the terminal, once at start, whether it draws characters of ambiguous East Asian
// width two cells wide, which neither TERM nor the locale tells: one such character (▓) is
// printed at the start of the cursor's row, the terminal is asked where its cursor went
// (ESC [ 6 n), and its answer (ESC [ row ; col R) says whether the character took one cell or
// two; the character is then erased. No system calls: the terminal comes as the host's port.
#ifndef DOTGOLD_CONSOLE_HOST_AMBIGUOUS_WIDTH_QUERY_H
#define DOTGOLD_CONSOLE_HOST_AMBIGUOUS_WIDTH_QUERY_H

#include <stddef.h>
#include <stdint.h>

#include "core/key_queue.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_port.h"

namespace console_host {

// How long the answer is waited for. A terminal on the same machine answers at once, and one
// over a network within its round trip, which 150 ms covers for most links; a
// terminal that never answers (or answers later) costs the player those 150 ms once, at
// start, a pause a person starting a program hardly notices. An answer that comes later is
// still no key, and the terminal is then taken to draw them narrow.
const int ambiguousWidthWaitMs = 150;

// What is sent: back to the start of the row, ▓, where is the cursor now? Then, answered or
// not, the row start is blanked again, in the terminal's own colours (none has been set yet):
// the cursor's row at start is the fresh line a shell gives a command, blank, and it is blank
// again after.
extern const char ambiguousWidthQuestion[];
extern const char ambiguousWidthErase[];

// Asks, and waits for the answer up to ambiguousWidthWaitMs. Every byte read meanwhile goes
// through the key decoder, which takes the answer out (and will still take it should it come
// later): keys typed meanwhile reach keys, in the order typed. A wait that asks for the picture
// to be drawn anew sets *repaintOwed, for after the question. True when the terminal answered
// that ▓ took two cells; no answer, or any other, is false.
bool askAmbiguousWide(TerminalPort& terminal, KeyDecoder& decoder, KeyQueue& keys,
                      bool* repaintOwed);

}  // namespace console_host

#endif
