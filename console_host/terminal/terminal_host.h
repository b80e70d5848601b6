// The console host on a terminal: the host's core whose frames are the renderer's VT bytes and
// whose keys are decoded from the terminal's bytes, and all else that running it on a terminal
// takes and that is no system call: the start, in its order and with its messages, the buffer
// kept at the terminal's size, the picture drawn anew, the way out. The system calls are the
// platform's, behind its port (terminal_port.h), so that a terminal platform writes only them.
#ifndef DOTGOLD_CONSOLE_HOST_TERMINAL_HOST_H
#define DOTGOLD_CONSOLE_HOST_TERMINAL_HOST_H

#include <memory>
#include <string>

#include "core/console_window.h"
#include "core/host_core.h"
#include "core/output_backlog.h"
#include "renderer/renderer.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_port.h"

namespace console_host {

class TerminalHost final : private ConsoleWindow {
public:
    explicit TerminalHost(TerminalPort& port) : port_(port), core_(*this) {}

    // Sets the host up on its terminal: what the terminal can show, the terminal taken, and,
    // when standard output is a terminal, the screen buffer at its size, the question of
    // ambiguous widths, and printed text routed to the process's console. "" when the host
    // runs; otherwise what the player is to be told, nothing sent to the terminal and its
    // modes as they were.
    std::string start();

    HostCore& core() { return core_; }

private:
    void present(ScreenBuffer& buffer) override;
    void takeKeys(KeyQueue& keys, bool wait) override;
    void serviceEvents() override;
    void end() override;

    TerminalAbilities describeOutput(const char* type);
    bool localeIsUtf8();
    // The buffer grows with the terminal, and the console window takes the terminal's size.
    void adoptTerminalSize();
    void askAmbiguousWidth(TerminalAbilities abilities);
    // Printed text for a standard output that is not a terminal, through the backlog.
    static void passPrintedText(const char* bytes, size_t count);
    // The next of the backlog to standard output, once it takes more within timeoutMs; false
    // when it took none.
    bool passSome(int timeoutMs);
    // Without its terminal the program can read no key ever again: it ends.
    [[noreturn]] void lose();

    TerminalPort& port_;
    Renderer renderer_;
    std::string frame_;
    KeyDecoder decoder_;
    std::unique_ptr<ScreenBuffer> buffer_;
    HostCore core_;
    const char* handBack_ = "";
    // What a way out sends while the question at start is open: the question's glyph blanked too.
    std::string handBackWhileAsking_;
    OutputBacklog printedText_;
    bool terminalGone_ = false;
    bool repaintOwed_ = false;
};

// The host of this process on the terminal, started and installed as its console before the
// program's first line: a terminal that cannot show the game, or none at all, is said on
// standard error in one line, and the process ends with status 1.
void startConsole(TerminalPort& port);

}  // namespace console_host

#endif
