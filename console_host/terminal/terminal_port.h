// The terminal as the host's core sees it, on whatever platform it runs: the one port through
// which the core draws its frames, reads its keys and asks the terminal a question at start.
#ifndef DOTGOLD_CONSOLE_HOST_TERMINAL_PORT_H
#define DOTGOLD_CONSOLE_HOST_TERMINAL_PORT_H

#include <stddef.h>
#include <stdint.h>

namespace console_host {

// How a wait for bytes from the terminal ended. Input: at least one byte was read. Signal:
// something else needs the main flow first. Closed: the keys' source has gone away.
enum class InputWait { Input, Timeout, Signal, Closed };

class TerminalPort {
public:
    // All the bytes given, in one write; false when the terminal is gone.
    virtual bool write(const char* bytes, size_t count) = 0;
    // Waits up to timeoutMs (-1: for ever, 0: not at all) for bytes from the terminal (its
    // keys, or an answer to a question); Input stores at least one byte in bytes and *count.
    virtual InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count,
                                   int timeoutMs) = 0;
    // A clock that only goes forward, in milliseconds: the bound of a wait for an answer.
    virtual long long nowMs() = 0;
    // Acts on what happened to the terminal meanwhile (signals, a new size); called before
    // every look at the key queue.
    virtual void serviceEvents() = 0;
    // The keys' source has gone: no key can ever be read again.
    [[noreturn]] virtual void lost() = 0;

protected:
    ~TerminalPort() = default;
};

}  // namespace console_host

#endif
