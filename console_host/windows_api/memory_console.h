// A console held in memory: a screen buffer behind standard output with no window to show it
// on and no keyboard, installed as the process's console. What the unit tests and the fuzz
// targets run the Windows functions and the console layer on.
#ifndef DOTGOLD_CONSOLE_HOST_MEMORY_CONSOLE_H
#define DOTGOLD_CONSOLE_HOST_MEMORY_CONSOLE_H

#include "windows_console/screen_buffer.h"

namespace console_host {

// A fresh buffer of at least 80 x 25 behind standard output, as the console starts: blank in
// the start colours, the cursor on its first cell. It lives until the next call.
ScreenBuffer& freshConsole(int width, int height);

// Standard output redirected: there is no console behind it, and console calls fail.
void noConsole();

}  // namespace console_host

#endif
