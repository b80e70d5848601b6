// The console host of this process on this machine's terminal: the terminal, the one object
// this platform gives the host, and the host started on it before the program's first line
// runs, so that its first printf already reaches the screen buffer.
#include "terminal.h"
#include "terminal/terminal_host.h"

namespace {

struct StartBeforeMain {
    StartBeforeMain() { console_host::startConsole(terminal); }
    posix::Terminal terminal;
} startBeforeMain;

}  // namespace
