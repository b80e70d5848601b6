#include "terminal/terminal_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "core/printable_text.h"
#include "terminal/ambiguous_width_query.h"
#include "terminfo/terminfo_lookup.h"
#include "windows_api/process_console.h"

namespace console_host {

namespace {

// The largest buffer the host grows to: more than any terminal shows, so that a size report
// gone wild cannot take all the memory.
const int maximumWidth = 1000;
const int maximumHeight = 1000;

// A terminal that gives no size (0) is taken to be as large as the smallest buffer.
int sizeOrMinimum(int n, int minimum) { return n > 0 ? n : minimum; }

// How long the end waits for a standard output that takes none of the printed text left: a
// pipe whose reader has stopped reading.
const int stalledReaderMs = 500;

// The host whose printed text goes to a standard output that is not a terminal: the stream in
// stdout's place calls a plain function.
TerminalHost* passingHost = nullptr;

}  // namespace

std::string TerminalHost::start() {
    const char* type = getenv("TERM");
    if (!type) type = "";
    // A terminal that cannot place its cursor cannot show the game: said before anything is
    // sent to it or its modes are touched. TERM is whatever the environment holds, control
    // bytes too, and the message goes to a terminal: it is shown in printable form.
    const bool output = port_.outputIsTerminal();
    TerminalAbilities abilities = output ? describeOutput(type) : TerminalAbilities();
    if (!abilities.addressable)
        return "this terminal (TERM=" + printableText(type) + ") cannot show the game";
    StartFailure failure = {"", 0};
    handBack_ = handBackSequence(abilities);
    if (!port_.start(handBack_, &failure))
        return failure.error ? std::string(failure.what) + ": " + strerror(failure.error)
                             : failure.what;
    renderer_ = Renderer(abilities);
    if (output) {
        buffer_.reset(new ScreenBuffer(minimumWidth, minimumHeight));
        core_.setScreen(buffer_.get());
        adoptTerminalSize();
        askAmbiguousWidth(abilities);
        // Printed text goes to the screen buffer, unbuffered so that text and console calls
        // keep their order.
        port_.routePrintedText(writeText);
    } else {
        passingHost = this;
        port_.routePrintedText(passPrintedText);
    }
    return "";
}

TerminalAbilities TerminalHost::describeOutput(const char* type) {
    TerminfoEntry entry;
    ReadFile readFile = [this](const char* path, unsigned char* bytes, size_t capacity,
                               size_t* size) {
        return port_.readFile(path, bytes, capacity, size);
    };
    bool listed = *type && lookUpTerminfo(type, readFile, &entry);
    return abilitiesOf(type, listed ? &entry : nullptr, localeIsUtf8());
}

// As terminal programs take it. Most names say it themselves ("C.UTF-8"), and a locale that is
// not installed here still says by its name what the terminal speaks; only one that does not
// ("en_US") is asked of the system.
bool TerminalHost::localeIsUtf8() {
    const char* name = requestedLocale();
    if (!*name) return false;
    switch (charsetNamedBy(name)) {
    case LocaleCharset::utf8: return true;
    case LocaleCharset::other: return false;
    case LocaleCharset::unnamed: break;
    }
    return port_.localeIsUtf8();
}

// The whole buffer is the console window where the terminal is larger still.
void TerminalHost::adoptTerminalSize() {
    TerminalSize size = port_.size();
    int cols = std::min(sizeOrMinimum(size.cols, minimumWidth), maximumWidth);
    int rows = std::min(sizeOrMinimum(size.rows, minimumHeight), maximumHeight);
    buffer_->growTo(cols, rows);
    buffer_->setWindowSize(cols, rows);
}

// Whether the terminal draws ambiguous-width characters wide can only be asked of it, and
// matters only for UTF-8 glyphs: without UTF-8 every glyph is a byte of ASCII or DEC Special
// Graphics, one cell on every terminal. The answer comes with the keys, so only a terminal
// that is also the keys' can be asked; keys typed meanwhile are queued in order.
void TerminalHost::askAmbiguousWidth(TerminalAbilities abilities) {
    if (!abilities.utf8 || !port_.outputAnswersWithKeys()) return;
    // A way out meanwhile blanks what the question printed too.
    handBackWhileAsking_ = std::string(ambiguousWidthErase) + handBack_;
    port_.setHandBack(handBackWhileAsking_.c_str());
    const bool wide = askAmbiguousWide(port_, decoder_, core_.keys(), &repaintOwed_);
    port_.setHandBack(handBack_);
    if (!wide) return;
    abilities.ambiguousWide = true;
    renderer_ = Renderer(abilities);
}

void TerminalHost::present(ScreenBuffer& buffer) {
    if (terminalGone_) return;
    Rect w = buffer.window();
    View view = {w.left, w.top, w.right - w.left + 1, w.bottom - w.top + 1};
    frame_.clear();
    renderer_.render(buffer, view, frame_);
    if (buffer.takeBell()) frame_ += '\a';
    if (!frame_.empty() && !port_.write(frame_.data(), frame_.size())) terminalGone_ = true;
}

// Held, and written a piece at a time while the output takes it at once, as the C library
// buffers a stream that is not a terminal; waited for only once the backlog is full. A reader
// that stops reading then holds the game up no more than a terminal that takes no output.
void TerminalHost::passPrintedText(const char* bytes, size_t count) {
    OutputBacklog& backlog = passingHost->printedText_;
    backlog.append(bytes, count);
    while (backlog.hasPiece() && passingHost->passSome(backlog.full() ? -1 : 0)) {}
}

bool TerminalHost::passSome(int timeoutMs) {
    size_t count;
    const char* bytes = printedText_.next(&count);
    long taken = port_.passOn(bytes, count, timeoutMs);
    if (taken < 0) printedText_.clear();
    if (taken <= 0) return false;
    printedText_.taken((size_t)taken);
    return true;
}

// The terminal first, then what is left of the printed text, for as long as the output takes
// some of it.
void TerminalHost::end() {
    port_.restore();
    while (!printedText_.empty() && passSome(stalledReaderMs)) {}
}

// A resize, or a continue after a stop, as the port's wait reported it.
void TerminalHost::serviceEvents() {
    if (!repaintOwed_) return;
    repaintOwed_ = false;
    if (!buffer_) return;
    adoptTerminalSize();
    renderer_.invalidate();
    present(*buffer_);
}

// The exit hands the terminal back (end()).
void TerminalHost::lose() {
    terminalGone_ = true;
    exit(1);
}

void TerminalHost::takeKeys(KeyQueue& keys, bool wait) {
    uint8_t bytes[256];
    size_t count;
    // Without wait, every byte there is; a begun escape sequence waits only so long for its
    // next byte.
    const int timeout = !wait ? 0 : decoder_.waiting() ? escapeDelayMs : -1;
    do {
        switch (port_.waitForInput(bytes, sizeof bytes, &count, timeout)) {
        case InputWait::Input: decoder_.feed(bytes, count, keys); break;
        case InputWait::Timeout:
            if (wait) decoder_.timeout(keys);
            return;
        case InputWait::Interrupted: return;
        case InputWait::Repaint: repaintOwed_ = true; return;
        case InputWait::Closed: lose();
        }
    } while (!wait && keys.empty());
}

void startConsole(TerminalPort& port) {
    // Lives for the whole process: the exit handler still draws the last frame with it.
    TerminalHost* host = new TerminalHost(port);
    const std::string failure = host->start();
    if (failure.empty()) {
        installConsole(host->core());
        return;
    }
    // The program's name is outside text too, whatever its starter chose (exec -a): shown in
    // printable form, as TERM is.
    fprintf(stderr, "%s: %s\n", printableText(port.programName()).c_str(), failure.c_str());
    exit(1);
}

}  // namespace console_host
