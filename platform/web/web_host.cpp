// The console host in a web page: the same core as on a terminal, with the page's terminal
// (xterm.js) behind it. The page (page.js) gives the three calls below; everything else is
// the host's shared logic.
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>

#include "console_host.h"
#include "host_core.h"

namespace {

// clang-format off

// One frame into the page's terminal, as one write. The bytes are copied: the terminal parses
// them after this call has returned.
EM_JS(int, pageWrite, (const char* bytes, size_t count), {
    return Module.dotgoldPage.write(HEAPU8.slice(bytes, bytes + count)) ? 1 : 0;
});

// The key bytes the page holds, up to capacity of them, at once; 0 when there are none.
EM_JS(size_t, pageTakeKeys, (uint8_t* bytes, size_t capacity), {
    const keys = Module.dotgoldPage.takeKeys(capacity);
    HEAPU8.set(keys, bytes);
    return keys.length;
});

// Suspends the program (Asyncify) until the page has key bytes or timeoutMs have gone by (-1:
// for ever); the page runs meanwhile. 0: the time ran out.
EM_ASYNC_JS(size_t, pageWaitForKeys, (uint8_t* bytes, size_t capacity, int timeoutMs), {
    const keys = await Module.dotgoldPage.waitForKeys(capacity, timeoutMs);
    HEAPU8.set(keys, bytes);
    return keys.length;
});

// clang-format on

class PageTerminal : public console_host::TerminalPort {
public:
    bool write(const char* bytes, size_t count) override { return pageWrite(bytes, count) != 0; }
    console_host::InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count,
                                         int timeoutMs) override {
        // A look that must not wait (_kbhit) does not yield to the page either.
        *count = timeoutMs == 0 ? pageTakeKeys(bytes, capacity)
                                : pageWaitForKeys(bytes, capacity, timeoutMs);
        return *count ? console_host::InputWait::Input : console_host::InputWait::Timeout;
    }
    long long nowMs() override { return (long long)emscripten_get_now(); }
    // A page has no signals, and its terminal keeps its size.
    void serviceEvents() override {}
    // The page's keys never go away while the program runs.
    [[noreturn]] void lost() override { exit(1); }
};

PageTerminal thePort;
// xterm.js takes UTF-8, sixteen colours and more, and erases in the current background: the
// host's default abilities.
console_host::HostCore theHost(console_host::TerminalAbilities(), thePort);
// The page's terminal is the console window: 80 x 25, the smallest buffer.
console_host::ScreenBuffer theBuffer(console_host::minimumWidth, console_host::minimumHeight);

void atExit() { theHost.present(); }

// In place before the program's first line runs.
struct StartBeforeMain {
    StartBeforeMain() { console_host::startConsole(); }
} startBeforeMain;

}  // namespace

// Printed text, as the page's device for standard output hands it over: this C library's
// stdout cannot be replaced by a stream of ours, so its file descriptor's device (set up by
// page.js) passes every byte here, and stdout is unbuffered so that each printf arrives before
// it returns, in order with the console calls.
extern "C" EMSCRIPTEN_KEEPALIVE void dotgold_printed(int byte) {
    char c = (char)byte;
    console_host::writeText(&c, 1);
}

namespace console_host {

void startConsole() {
    static bool started = false;
    if (started) return;
    started = true;
    theHost.setScreen(&theBuffer);
    setvbuf(stdout, nullptr, _IONBF, 0);
    atexit(atExit);
}

ScreenBuffer* screen() { return theHost.screen(); }

void writeText(const char* bytes, size_t count) { theHost.writeText(bytes, count); }

void clearScreen() { theHost.clearScreen(); }

int readKey() { return theHost.readKey(); }

bool keyWaiting() { return theHost.keyWaiting(); }

}  // namespace console_host
