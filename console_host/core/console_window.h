// What the host's core shows the screen buffer on and takes the keys from. A terminal is one
// (terminal_window.h: the renderer's VT bytes out, the key decoder's codes in); a window that
// draws the buffer's cells itself and has keys of its own, as the web page does, is another.
#ifndef DOTGOLD_CONSOLE_HOST_CONSOLE_WINDOW_H
#define DOTGOLD_CONSOLE_HOST_CONSOLE_WINDOW_H

#include "core/key_queue.h"
#include "windows_console/screen_buffer.h"

namespace console_host {

class ConsoleWindow {
public:
    // One frame: the buffer's console window as it stands, its cursor (place, size, shown or
    // hidden) included, brought to the screen at once.
    virtual void present(ScreenBuffer& buffer) = 0;
    // The key codes typed since the last look go to keys. With wait, this waits until at least
    // one has come or something else needs the main flow (the caller then looks again);
    // without, it never waits.
    virtual void takeKeys(KeyQueue& keys, bool wait) = 0;
    // Acts on what happened to the window meanwhile (signals, a new size); called before every
    // look at the key queue.
    virtual void serviceEvents() = 0;

protected:
    ~ConsoleWindow() = default;
};

}  // namespace console_host

#endif
