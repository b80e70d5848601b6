#include "console_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "c_library.h"
#include "key_decoder.h"
#include "renderer.h"
#include "terminal.h"

namespace host {

namespace {

struct Host {
    explicit Host(const TerminalAbilities& abilities) : renderer(abilities) {}
    // Present while standard output is a terminal.
    ScreenBuffer* buffer = nullptr;
    Renderer renderer;
    std::string frame;
    KeyDecoder decoder;
    KeyQueue keys;
    bool terminalGone = false;
};

Host* theHost = nullptr;

// The host is in place before the program's first line runs, so that its first printf already
// reaches the screen buffer.
struct StartBeforeMain {
    StartBeforeMain() { startConsole(); }
} startBeforeMain;

// The largest buffer the host grows to: more than any terminal shows, so that a size report
// gone wild cannot take all the memory.
const int maximumWidth = 1000;
const int maximumHeight = 1000;

// A terminal that gives no size (0) is taken to be as large as the smallest buffer.
int sizeOrMinimum(int n, int minimum) { return n > 0 ? n : minimum; }

// The buffer grows with the terminal, and the console window takes the terminal's size: the
// whole buffer where the terminal is larger still.
void adoptTerminalSize() {
    terminal::Size size = terminal::outputSize();
    int cols = std::min(sizeOrMinimum(size.cols, minimumWidth), maximumWidth);
    int rows = std::min(sizeOrMinimum(size.rows, minimumHeight), maximumHeight);
    ScreenBuffer& b = *theHost->buffer;
    b.growTo(cols, rows);
    b.setWindowSize(cols, rows);
}

// One frame: the console window as it stands, brought to the terminal in a single write.
void present() {
    Host& h = *theHost;
    if (!h.buffer || h.terminalGone) return;
    ScreenBuffer& b = *h.buffer;
    Rect w = b.window();
    View view = {w.left, w.top, w.right - w.left + 1, w.bottom - w.top + 1};
    h.frame.clear();
    h.renderer.render(b, view, h.frame);
    if (b.takeBell()) h.frame += '\a';
    if (!h.frame.empty() && !terminal::writeOutput(h.frame.data(), h.frame.size()))
        h.terminalGone = true;
}

void repaintAll() {
    if (!theHost->buffer) return;
    adoptTerminalSize();
    theHost->renderer.invalidate();
    present();
}

// What the signal handlers recorded, acted on here, in the main flow.
void serviceEvents() {
    for (;;) {
        int signalNumber;
        switch (terminal::takeEvent(&signalNumber)) {
        case terminal::Event::None: return;
        case terminal::Event::Terminate: terminal::dieOf(signalNumber);
        case terminal::Event::Suspend:
            terminal::suspend();
            repaintAll();
            break;
        case terminal::Event::Continue:
            // Continued after a stop that was not ours: the modes may have been changed.
            terminal::resume();
            repaintAll();
            break;
        case terminal::Event::Resize: repaintAll(); break;
        }
    }
}

// Without its terminal the program can read no key ever again: it ends.
[[noreturn]] void endForLostTerminal() {
    theHost->terminalGone = true;
    terminal::restore();
    exit(1);
}

void atExit() {
    present();
    terminal::restore();
}

}  // namespace

void startConsole() {
    if (theHost) return;
    // A terminal that cannot place its cursor cannot show the game: said before anything is
    // sent to it or its modes are touched.
    TerminalAbilities abilities =
        terminal::outputIsTerminal() ? terminal::describeOutput() : TerminalAbilities();
    if (!abilities.addressable) {
        fprintf(stderr, "%s: this terminal (TERM=%s) cannot show the game\n",
                c_library::programName(), terminal::outputType());
        exit(1);
    }
    // Lives for the whole process: the exit handler still draws the last frame with it.
    theHost = new Host(abilities);
    terminal::Failure failure;
    if (!terminal::start(handBackSequence(abilities), &failure)) {
        if (failure.error)
            fprintf(stderr, "%s: %s: %s\n", c_library::programName(), failure.what,
                    strerror(failure.error));
        else
            fprintf(stderr, "%s: %s\n", c_library::programName(), failure.what);
        exit(1);
    }
    if (terminal::outputIsTerminal()) {
        theHost->buffer = new ScreenBuffer(minimumWidth, minimumHeight);
        adoptTerminalSize();
        // Printed text goes to the screen buffer, unbuffered so that text and console calls
        // keep their order.
        c_library::routePrintedText(writeText);
    }
    atexit(atExit);
}

ScreenBuffer* screen() { return theHost ? theHost->buffer : nullptr; }

void writeText(const char* bytes, size_t count) {
    if (theHost && theHost->buffer) theHost->buffer->write(bytes, count);
}

void clearScreen() {
    if (theHost && theHost->buffer) theHost->buffer->clear();
}

int readKey() {
    Host& h = *theHost;
    for (;;) {
        serviceEvents();
        if (!h.keys.empty()) return h.keys.pop();
        present();
        uint8_t bytes[256];
        size_t count;
        int timeout = h.decoder.waiting() ? escapeDelayMs : -1;
        switch (terminal::waitForInput(bytes, sizeof bytes, &count, timeout)) {
        case terminal::Wait::Input: h.decoder.feed(bytes, count, h.keys); break;
        case terminal::Wait::Timeout: h.decoder.timeout(h.keys); break;
        case terminal::Wait::Signal: break;
        case terminal::Wait::Closed: endForLostTerminal();
        }
    }
}

bool keyWaiting() {
    Host& h = *theHost;
    serviceEvents();
    while (h.keys.empty()) {
        uint8_t bytes[256];
        size_t count;
        terminal::Wait got = terminal::waitForInput(bytes, sizeof bytes, &count, 0);
        if (got == terminal::Wait::Closed) endForLostTerminal();
        if (got != terminal::Wait::Input) break;
        h.decoder.feed(bytes, count, h.keys);
    }
    return !h.keys.empty();
}

}  // namespace host
