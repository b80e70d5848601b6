#include "windows_api/process_console.h"

namespace console_host {

namespace {

HostCore* theHost = nullptr;

}  // namespace

// At the program's exit the last frame is presented and the window handed back by the
// destructor of an object made with the first console, which the C++ runtime registers as
// atexit would: glibc links atexit itself into the program, at the far end of its code, where
// nothing else runs, and a window of the code would be mapped for it alone.
void installConsole(HostCore& host) {
    static struct EndAtExit {
        ~EndAtExit() { theHost->end(); }
    } endAtExit;
    theHost = &host;
}

void startConsole(ConsoleWindow& window) {
    // Lives for the whole process: the exit handler still draws the last frame with it.
    HostCore* host = new HostCore(window);
    host->setScreen(new ScreenBuffer(minimumWidth, minimumHeight));
    installConsole(*host);
}

ScreenBuffer* screen() { return theHost ? theHost->screen() : nullptr; }

void writeText(const char* bytes, size_t count) {
    if (theHost) theHost->writeText(bytes, count);
}

void clearScreen() {
    if (theHost) theHost->clearScreen();
}

int readKey() { return theHost->readKey(); }

bool keyWaiting() { return theHost->keyWaiting(); }

}  // namespace console_host
