// A program in a tmux pane, on a tmux server of the test's own: a private socket (-L), no
// configuration file, no status bar, so the pane is the whole window. Keys are typed with
// send-keys, the screen read with capture-pane; the server is gone with the object.
#ifndef DOTGOLD_TERMINALS_TMUX_PANE_H
#define DOTGOLD_TERMINALS_TMUX_PANE_H

#include <sys/types.h>

#include <string>
#include <vector>

#include "pane_capture.h"
#include "processes.h"

class TmuxPane {
public:
    // Its files (the program's exit status) in `folder`.
    explicit TmuxPane(const std::string& folder);
    // Kills the server, and with it whatever still runs in the pane.
    ~TmuxPane();
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Runs argv (with env set for it alone) in a pane of cols x rows whose terminal type is
    // `terminalType` (tmux's default-terminal: the TERM the program gets). False, with error().
    bool start(const std::string& terminalType, int cols, int rows,
               const std::vector<std::string>& env, const std::vector<std::string>& argv);
    // Types keys, each a tmux key name ("Right", "Escape") or a character.
    bool sendKeys(const std::vector<std::string>& keys);
    // The pane's text, all its cells (trailing blanks kept), one line a row.
    bool text(std::string* out);
    // The same with the escape codes of each cell's colours and attributes.
    bool capture(PaneCapture* out);
    // Waits until seen(the pane's text) holds, on two looks in a row that found the same text (a
    // frame that tmux takes in in pieces has all come in); false at the deadline, or when the
    // pane has gone.
    template <class Seen>
    bool waitForText(Seen seen, milliseconds deadline = milliseconds(20000));
    // Once the program has ended: its exit status, as the shell in the pane saw it; false at the
    // deadline.
    bool waitExit(int* status, milliseconds deadline = milliseconds(20000));

    const std::string& error() const { return error_; }
    // The last text the pane showed, for failure messages.
    const std::string& lastText() const { return lastText_; }

private:
    CommandResult tmux(const std::vector<std::string>& args);

    std::string folder_;
    std::string socket_;
    pid_t server_ = -1;
    int cols_ = 0;
    std::string lastText_;
    std::string error_;
};

#include "wait_until.h"

template <class Seen>
bool TmuxPane::waitForText(Seen seen, milliseconds deadline) {
    bool gone = false;
    std::string last;
    bool ok = waitUntil(
        [&] {
            std::string t;
            if (!text(&t)) return gone = true;
            const bool settled = t == last;
            last = t;
            return settled && seen(t);
        },
        deadline);
    if (!ok) error_ = "the pane did not show it within " + std::to_string(deadline.count()) + " ms";
    return ok && !gone;
}

#endif
