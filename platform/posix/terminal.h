// The part of the console host that makes system calls: the terminal the keys come from and
// the picture goes to, its modes, its size, and the signals that concern it. What differs
// between C libraries (the stream in stdout's place, the program's name, the locale's character
// set) is c_library.h's.
#ifndef DOTGOLD_CONSOLE_HOST_TERMINAL_H
#define DOTGOLD_CONSOLE_HOST_TERMINAL_H

#include <stddef.h>
#include <stdint.h>

#include "terminal/terminal_port.h"
#include "terminfo/terminal_abilities.h"

namespace console_host {
namespace terminal {

struct Size {
    int cols;
    int rows;
};

// Standard input, output and error that are closed are opened on /dev/null, before the host
// opens anything: a file of its own would otherwise take one of their numbers, and what is
// meant for it would go there (the picture to the terminal's /dev/tty, with a closed standard
// output; the game's printed text too). A closed standard output is then output that is not a
// terminal, as with > /dev/null.
void openClosedStandardStreams();

// Standard output is a terminal: the picture is drawn there.
bool outputIsTerminal();

// What the output terminal can show: from its type (TERM) and terminfo entry, and the
// character set of the locale (LC_ALL, LC_CTYPE, LANG). The program's own locale is left as
// it is.
TerminalAbilities describeOutput();
// TERM, or "" when it is unset.
const char* outputType();

// What start could not do: a few words for the player, and errno's value then (0 when no
// system call failed: the terminal reported modes other than those it was given).
struct Failure {
    const char* what;
    int error;
};

// Opens the terminal the keys come from (/dev/tty, whatever standard input is), saves its
// modes and those of the output terminal, installs the handlers of every signal that would
// end the process or stop it, and switches to raw mode. handBack is what the output terminal is
// sent whenever it is given back (at exit, on suspend, on a signal); it must stay valid for the
// whole process. False, with *failure filled in and the terminal's modes as they were, when the
// process has no terminal or the terminal or the signals cannot be set up.
bool start(const char* handBack, Failure* failure);
// The saved modes back and the hand-back bytes sent, for good: an ending signal from then on
// takes its own course at once. Safe to call more than once. Bounded: a terminal that takes no
// output is waited for a moment (its held-back output then thrown away), and gets its modes
// back at once.
void restore();
// Raw mode again once the process is continued, after a stop of its own or one it could not
// see coming.
void resume();

// Standard output is the terminal the keys come from, so that what it answers when asked comes
// with the keys.
bool outputAnswersWithKeys();
// A clock that only goes forward, in milliseconds.
long long monotonicMs();

// The output terminal's size; 0 x 0 when it cannot be had.
Size outputSize();

// All the bytes to the output terminal, in one write() unless the terminal takes less.
// False when the terminal is gone. While the terminal takes nothing it waits; a signal that
// ends the game ends it there.
bool writeOutput(const char* bytes, size_t count);

// Waits up to timeoutMs (-1: for ever) for bytes from the key terminal or a signal; Input
// stores what could be read (at least one byte) in bytes and *count. Closed: the terminal has
// gone away. A signal that ends the game ends it here.
InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count, int timeoutMs);

// Signals recorded by the handlers, taken one at a time by the main flow.
enum class Event { None, Terminate, Suspend, Continue, Resize };
Event takeEvent(int* signalNumber);

// Stops the process as the terminal's suspend key asks; returns once it is continued.
void suspend();
// Ends the process with the signal, as if it had not been caught, the terminal handed back
// first (restore's way).
[[noreturn]] void dieOf(int signalNumber);

}  // namespace terminal
}  // namespace console_host

#endif
