// A console host with no terminal, for tests of what runs above it: the real Windows console
// functions (api.cpp) over a real screen buffer that the test sets up in memory.
#ifndef DOTGOLD_TEST_MEMORY_CONSOLE_HOST_H
#define DOTGOLD_TEST_MEMORY_CONSOLE_HOST_H

#include "windows_console/screen_buffer.h"

// A fresh buffer of at least 80 x 25 behind standard output, as the console starts: blank in
// the start colours, the cursor on its first cell. It lives until the next call.
console_host::ScreenBuffer& freshConsole(int width, int height);

// Standard output redirected: there is no console behind it, and console calls fail.
void noConsole();

#endif
