// The console host's own logic, the same on every terminal it runs on: the screen buffer shown
// on the terminal one frame at a time, and the keys decoded into a queue that _getch and _kbhit
// read. What differs from one platform to another, the terminal itself, is behind a port.
#ifndef DOTGOLD_CONSOLE_HOST_CONSOLE_CORE_H
#define DOTGOLD_CONSOLE_HOST_CONSOLE_CORE_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "ambiguous_width_query.h"
#include "input_wait.h"
#include "key_decoder.h"
#include "key_queue.h"
#include "renderer.h"
#include "screen_buffer.h"
#include "terminal_abilities.h"

namespace console_host {

// The terminal as the host uses it.
class TerminalPort {
public:
    // All the bytes of a frame, in one write; false when the terminal is gone.
    virtual bool write(const char* bytes, size_t count) = 0;
    // Waits up to timeoutMs (-1: for ever, 0: not at all) for key bytes; Input stores at least
    // one byte in bytes and *count.
    virtual InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count,
                                   int timeoutMs) = 0;
    // Acts on what happened to the terminal meanwhile (signals, a new size); called before
    // every look at the key queue.
    virtual void serviceEvents() = 0;
    // The keys' source has gone: no key can ever be read again.
    [[noreturn]] virtual void lost() = 0;

protected:
    ~TerminalPort() = default;
};

class HostCore {
public:
    HostCore(const TerminalAbilities& abilities, TerminalPort& port);

    // The screen buffer the picture is drawn from; null while there is none (standard output
    // not a terminal), and then console calls fail and nothing is drawn.
    ScreenBuffer* screen() { return buffer_; }
    void setScreen(ScreenBuffer* buffer) { buffer_ = buffer; }

    // Asks the terminal over `line` whether it draws ambiguous-width characters wide, and
    // draws them in their single-width forms from then on where it does. Keys typed meanwhile
    // are queued in order; the answer is never a key.
    void askAmbiguousWidth(ReplyLine& line, TerminalAbilities abilities);

    // One frame: the console window as it stands, brought to the terminal in a single write.
    void present();
    // The next frame draws the whole window, whatever the terminal shows.
    void repaintAll();

    // Text printed to standard output, in processed mode.
    void writeText(const char* bytes, size_t count);
    // The command interpreter's "cls".
    void clearScreen();

    // _getch: the next key code, the frame presented and the terminal waited on while there is
    // none. _kbhit: whether one is there, never waiting.
    int readKey();
    bool keyWaiting();

private:
    void lose();

    TerminalPort& port_;
    ScreenBuffer* buffer_ = nullptr;
    Renderer renderer_;
    std::string frame_;
    KeyDecoder decoder_;
    KeyQueue keys_;
    bool terminalGone_ = false;
};

}  // namespace console_host

#endif
