#include "core/console_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "c_library.h"
#include "core/host_core.h"
#include "core/printable_text.h"
#include "renderer/renderer.h"
#include "terminal.h"
#include "terminal/terminal_window.h"

namespace console_host {

namespace {

// The terminal as the host's core uses it: this process's terminal, through terminal.cpp.
class PosixTerminal : public TerminalPort {
public:
    bool write(const char* bytes, size_t count) override {
        return terminal::writeOutput(bytes, count);
    }
    InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count, int timeoutMs) override {
        return terminal::waitForInput(bytes, capacity, count, timeoutMs);
    }
    long long nowMs() override { return terminal::monotonicMs(); }
    void serviceEvents() override;
    // Without its terminal the program can read no key ever again: it ends.
    [[noreturn]] void lost() override {
        terminal::restore();
        exit(1);
    }
};

PosixTerminal thePort;
TerminalWindow* theWindow = nullptr;
HostCore* theHost = nullptr;

void atExit();

// The host is in place before the program's first line runs, so that its first printf already
// reaches the screen buffer, and draws the last frame and hands the terminal back at exit: in
// this object's destructor, which the C++ runtime registers as atexit would (glibc links
// atexit itself into the program, at the far end of its code, where nothing else runs).
struct StartBeforeMain {
    StartBeforeMain() { startConsole(); }
    ~StartBeforeMain() { atExit(); }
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
    ScreenBuffer& b = *theHost->screen();
    b.growTo(cols, rows);
    b.setWindowSize(cols, rows);
}

// Whether the terminal draws ambiguous-width characters wide can only be asked of it, and
// matters only for UTF-8 glyphs: without UTF-8 every glyph is a byte of ASCII or DEC Special
// Graphics, one cell on every terminal. The answer comes with the keys, so only a terminal
// that is also the keys' can be asked.
void askWidthOfAmbiguousCharacters(const TerminalAbilities& abilities) {
    if (!abilities.utf8 || !terminal::outputAnswersWithKeys()) return;
    theWindow->askAmbiguousWidth(abilities, theHost->keys());
}

void repaintAll() {
    if (!theHost->screen()) return;
    adoptTerminalSize();
    theWindow->invalidate();
    theHost->present();
}

void atExit() {
    theHost->present();
    terminal::restore();
}

// What the signal handlers recorded, acted on here, in the main flow.
void PosixTerminal::serviceEvents() {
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

}  // namespace

void startConsole() {
    if (theHost) return;
    // Before the terminfo entry is read: that is the first file opened.
    terminal::openClosedStandardStreams();
    // A terminal that cannot place its cursor cannot show the game: said before anything is
    // sent to it or its modes are touched. TERM is whatever the environment holds, control
    // bytes too, and this line goes to a terminal: it is shown in printable form.
    TerminalAbilities abilities =
        terminal::outputIsTerminal() ? terminal::describeOutput() : TerminalAbilities();
    if (!abilities.addressable) {
        fprintf(stderr, "%s: this terminal (TERM=%s) cannot show the game\n",
                c_library::programName(), printableText(terminal::outputType()).c_str());
        exit(1);
    }
    // Lives for the whole process: the exit handler still draws the last frame with it.
    theWindow = new TerminalWindow(abilities, thePort);
    theHost = new HostCore(*theWindow);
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
        theHost->setScreen(new ScreenBuffer(minimumWidth, minimumHeight));
        adoptTerminalSize();
        askWidthOfAmbiguousCharacters(abilities);
        // Printed text goes to the screen buffer, unbuffered so that text and console calls
        // keep their order.
        c_library::routePrintedText(writeText);
    }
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
