// The game in its own pty (the tests' runner's, so that waitIdle() knows when it waits for a
// key) with xterm as the terminal at the other end of it: every byte the game writes goes on to
// xterm's terminal as it is, and every byte xterm sends back (its answer when asked where its
// cursor is) goes on to the game's keys. Unlike XtermGame, where the game writes to xterm's
// terminal directly and reads its keys elsewhere, the game here is asked and answered by
// xterm itself, as on a terminal of its own.
#ifndef DOTGOLD_TERMINALS_XTERM_RELAY_H
#define DOTGOLD_TERMINALS_XTERM_RELAY_H

#include <string>

#include "pty_session.h"

class XtermRelay {
public:
    XtermRelay() = default;
    ~XtermRelay();
    XtermRelay(const XtermRelay&) = delete;
    XtermRelay& operator=(const XtermRelay&) = delete;

    // Opens xterm's terminal (XtermWindow::terminal()) in raw mode, so that what xterm sends
    // comes byte for byte and is not echoed. False, with error(), on failure.
    bool open(const std::string& terminal);
    // Passes on what the game wrote since the last call, and what xterm answered meanwhile.
    void pass(PtySession& game);
    // Bytes xterm has sent back so far.
    const std::string& answers() const { return answers_; }
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    size_t passed_ = 0;
    std::string answers_;
    std::string error_;
};

#endif
