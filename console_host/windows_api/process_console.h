// The one console of the process, as the Windows functions (api.cpp) and the command
// interpreter's "cls" reach it: defined once, whatever the platform, over the host core the
// platform installs at its start.
#ifndef DOTGOLD_CONSOLE_HOST_PROCESS_CONSOLE_H
#define DOTGOLD_CONSOLE_HOST_PROCESS_CONSOLE_H

#include <stddef.h>

#include "core/host_core.h"
#include "windows_console/screen_buffer.h"

namespace console_host {

// host is the process's console from now on; at the program's exit its last frame is
// presented and its window handed back. Installing another takes the place of the one before.
void installConsole(HostCore& host);

// The console on a window that draws the buffer's cells itself: a core over window with a
// buffer of 80 x 25 behind standard output, installed, for the whole process.
void startConsole(ConsoleWindow& window);

// The screen buffer behind standard output; null when standard output is not a terminal, so
// that console calls fail as they do on Windows when output is redirected.
ScreenBuffer* screen();

// Text printed to standard output, in processed mode.
void writeText(const char* bytes, size_t count);

// The command interpreter's "cls".
void clearScreen();

// _getch and _kbhit, once a console is installed.
int readKey();
bool keyWaiting();

}  // namespace console_host

#endif
