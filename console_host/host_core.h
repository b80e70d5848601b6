// The console host's own logic, the same on every terminal it runs on: the screen buffer shown
// on the terminal one frame at a time, and the keys decoded into a queue that _getch and _kbhit
// read. What differs from one platform to another, the terminal itself, is behind a port.
#ifndef DOTGOLD_CONSOLE_HOST_HOST_CORE_H
#define DOTGOLD_CONSOLE_HOST_HOST_CORE_H

#include <stddef.h>
#include <stdint.h>

#include <string>

#include "ambiguous_width_query.h"
#include "key_decoder.h"
#include "key_queue.h"
#include "renderer.h"
#include "screen_buffer.h"
#include "terminal_abilities.h"
#include "terminal_port.h"

namespace console_host {

class HostCore {
public:
    HostCore(const TerminalAbilities& abilities, TerminalPort& port);

    // The screen buffer the picture is drawn from; null while there is none (standard output
    // not a terminal), and then console calls fail and nothing is drawn.
    ScreenBuffer* screen() { return buffer_; }
    void setScreen(ScreenBuffer* buffer) { buffer_ = buffer; }

    // Asks the terminal whether it draws ambiguous-width characters wide, and draws them in
    // their single-width forms from then on where it does. Keys typed meanwhile are queued in
    // order; the answer is never a key.
    void askAmbiguousWidth(TerminalAbilities abilities);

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
