// The console this process runs on: one screen buffer, shown on the terminal by the renderer,
// and the keys decoded from the terminal. The Windows functions in api.cpp are thin calls on
// it.
#ifndef DOTGOLD_CONSOLE_HOST_CONSOLE_HOST_H
#define DOTGOLD_CONSOLE_HOST_CONSOLE_HOST_H

#include <stddef.h>

#include "windows_console/screen_buffer.h"

namespace console_host {

// Sets the host up before the program's first line runs: the terminal for the keys, and, when
// standard output is a terminal, the screen buffer that printed text goes to. A process with
// no terminal at all is told so on standard error and ends.
void startConsole();

// The screen buffer behind standard output; null when standard output is not a terminal, so
// that console calls fail as they do on Windows when output is redirected.
ScreenBuffer* screen();

// Text printed to standard output, in processed mode.
void writeText(const char* bytes, size_t count);

// The command interpreter's "cls".
void clearScreen();

// _getch and _kbhit.
int readKey();
bool keyWaiting();

}  // namespace console_host

#endif
