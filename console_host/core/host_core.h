// The console host's own logic, the same wherever it runs: the screen buffer shown on the
// console window one frame at a time, at each wait for a key, and the key codes queued for
// _getch and _kbhit. What differs from one platform to another, the window itself (a terminal,
// or a web page that draws the cells), is behind console_window.h.
#ifndef DOTGOLD_CONSOLE_HOST_HOST_CORE_H
#define DOTGOLD_CONSOLE_HOST_HOST_CORE_H

#include <stddef.h>

#include "core/console_window.h"
#include "core/key_queue.h"
#include "windows_console/screen_buffer.h"

namespace console_host {

class HostCore {
public:
    explicit HostCore(ConsoleWindow& window) : window_(window) {}

    // The screen buffer the picture is drawn from; null while there is none (standard output
    // not a terminal), and then console calls fail and nothing is drawn.
    ScreenBuffer* screen() { return buffer_; }
    void setScreen(ScreenBuffer* buffer) { buffer_ = buffer; }

    // The keys read and not yet taken by the program: where keys typed while the terminal is
    // asked a question at start are queued.
    KeyQueue& keys() { return keys_; }

    // One frame: the console window as it stands.
    void present();

    // Text printed to standard output, in processed mode.
    void writeText(const char* bytes, size_t count);
    // The command interpreter's "cls".
    void clearScreen();

    // _getch: the next key code, the frame presented and the window waited on while there is
    // none. _kbhit: whether one is there, never waiting.
    int readKey();
    bool keyWaiting();

    // The program's end: its last frame, then the window given back.
    void end();

private:
    ConsoleWindow& window_;
    ScreenBuffer* buffer_ = nullptr;
    KeyQueue keys_;
};

}  // namespace console_host

#endif
