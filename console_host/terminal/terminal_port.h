// A terminal as the host sees it, on whatever system it runs: the one object a terminal
// platform gives the host (POSIX's is platform/posix/terminal.h), its system calls and nothing
// else. Everything the host does with them is terminal_host.h's.
#ifndef DOTGOLD_CONSOLE_HOST_TERMINAL_PORT_H
#define DOTGOLD_CONSOLE_HOST_TERMINAL_PORT_H

#include <stddef.h>
#include <stdint.h>

namespace console_host {

// How a wait for bytes from the terminal ended. Input: at least one byte was read. Timeout: the
// time given ran out. Interrupted: a signal ended it, with nothing for the host to do. Repaint:
// the terminal's picture is to be drawn anew, at its size now (it was resized, or the process
// was stopped and continued). Closed: the keys' source has gone away.
enum class InputWait { Input, Timeout, Interrupted, Repaint, Closed };

// What the start could not do: a few words for the player, and errno's value then (0 when no
// system call failed: the terminal reported modes other than those it was given).
struct StartFailure {
    const char* what;
    int error;
};

struct TerminalSize {
    int cols;
    int rows;
};

class TerminalPort {
public:
    // What the start needs to know. Standard output is a terminal, the one the picture goes to.
    virtual bool outputIsTerminal() = 0;
    // The locale the user asked for, whose name does not say its character set ("en_US"),
    // has UTF-8 as its character set; the program's own locale is left as it is.
    virtual bool localeIsUtf8() = 0;
    // The first bytes of a file, up to capacity, into bytes and *size; false when there are
    // none. Never waits: a file that is a pipe or a device is none.
    virtual bool readFile(const char* path, unsigned char* bytes, size_t capacity,
                          size_t* size) = 0;
    // The program's name, the first word of its messages.
    virtual const char* programName() = 0;

    // Takes the terminal: the keys' terminal and its modes, the signals that concern it, raw
    // mode. handBack is what the terminal is sent whenever it is given back (at the end, on a
    // stop, on a signal), valid for the whole process. False, with *failure filled in and the
    // terminal's modes as they were, when it cannot.
    virtual bool start(const char* handBack, StartFailure* failure) = 0;
    // Standard output is the terminal the keys come from, so that what it answers when asked
    // comes with the keys.
    virtual bool outputAnswersWithKeys() = 0;
    // From now on, everything the program prints to standard output goes to write, at once
    // and in the order printed.
    virtual void routePrintedText(void (*write)(const char* bytes, size_t count)) = 0;

    // The output terminal's size; 0 x 0 when it cannot be had.
    virtual TerminalSize size() = 0;
    // All the bytes given, in one write; false when the terminal is gone. A signal that ends
    // the program ends it here too.
    virtual bool write(const char* bytes, size_t count) = 0;
    // Waits up to timeoutMs (-1: for ever, 0: not at all) for bytes from the terminal (its
    // keys, or an answer to a question); Input stores at least one byte in bytes and *count.
    // What the signals ask is done here: a signal that ends the program ends it, a stop stops
    // it (the terminal given back meanwhile).
    virtual InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count,
                                   int timeoutMs) = 0;
    // A clock that only goes forward, in milliseconds: the bound of a wait for an answer.
    virtual long long nowMs() = 0;
    // The terminal given back as the program found it: its modes, the hand-back sent. Safe to
    // call more than once.
    virtual void restore() = 0;
    // What the terminal is sent when it is given back, from now on (start's handBack).
    virtual void setHandBack(const char* handBack) = 0;
    // Printed text for a standard output that is not a terminal: what it takes of the bytes,
    // once it takes more within timeoutMs (0: at once; -1: for as long as it takes, a signal
    // that ends the program ending it there). The number of bytes taken: 0 when it took none in
    // time, -1 when it takes none ever again (its reader gone).
    virtual long passOn(const char* bytes, size_t count, int timeoutMs) = 0;

protected:
    ~TerminalPort() = default;
};

}  // namespace console_host

#endif
