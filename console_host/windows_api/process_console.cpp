#include "windows_api/process_console.h"

#include <stdlib.h>

namespace console_host {

namespace {

HostCore* theHost = nullptr;

void atExit() { theHost->end(); }

}  // namespace

void installConsole(HostCore& host) {
    if (!theHost) atexit(atExit);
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
