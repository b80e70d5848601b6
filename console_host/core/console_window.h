// What the host's core shows the screen buffer on and takes the keys from: the one object a
// platform that draws the buffer's cells itself gives the host (the web page), the terminal
// host (terminal/terminal_host.h), or a console held in memory (windows_api/memory_console.h).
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
    // Acts on what happened to the window meanwhile (a new size, a picture to draw anew);
    // called before every look at the key queue.
    virtual void serviceEvents() = 0;
    // The program ends, its last frame presented: the window is given back as it was found.
    virtual void end() = 0;

protected:
    ~ConsoleWindow() = default;
};

}  // namespace console_host

#endif
