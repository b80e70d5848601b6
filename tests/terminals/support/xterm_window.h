// An xterm on a display of the test's own that runs no shell: its command only holds the
// terminal open and says which it is, so that a program started elsewhere (by the tests' runner,
// its keys from a pty of the runner's) writes its picture straight to xterm, byte for byte, with
// nothing in between to re-render it.
#ifndef DOTGOLD_TERMINALS_XTERM_WINDOW_H
#define DOTGOLD_TERMINALS_XTERM_WINDOW_H

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cell_grid.h"
#include "image.h"
#include "processes.h"
#include "x_display.h"

struct XtermSetup {
    // Colour options: none for xterm's default theme (black on white).
    std::vector<std::string> colours;
    // The locale xterm runs in: a UTF-8 one, or "C", where xterm is an 8-bit terminal that takes
    // bytes 0x80 to 0x9F as C1 controls.
    std::string locale = "C.UTF-8";
    int cols = 80;
    int rows = 25;
    // Characters of ambiguous East Asian width two cells wide (-cjk_width), as CJK terminals
    // draw them.
    bool ambiguousWide = false;
};

class XtermWindow {
public:
    XtermWindow(const XDisplay& display, const std::string& folder, XtermSetup setup);
    // Ends xterm and what holds its terminal.
    ~XtermWindow();
    XtermWindow(const XtermWindow&) = delete;
    XtermWindow& operator=(const XtermWindow&) = delete;

    // Starts xterm and waits for its terminal and its window. False, with error(), on failure.
    bool start(milliseconds deadline = milliseconds(20000));
    // The terminal device its command runs on, such as "/dev/pts/4".
    const std::string& terminal() const { return terminal_; }
    // Its cells on the screen (the root window).
    const CellGrid& grid() const { return grid_; }
    const std::string& error() const { return error_; }

    // The whole screen once xterm has drawn all that it was sent: it has taken two titles
    // written to its terminal after it, one after the other (the second is read only once
    // xterm is done with what came before the first, its drawing too), and two pictures are
    // the same. False, with error(), when that does not come within the deadline, however
    // slowly a busy machine lets xterm work.
    bool settledScreenshot(Image* shot, milliseconds deadline = milliseconds(60000));

private:
    bool screenshot(Image* shot);
    bool findWindow();
    // Writes a title of its own to xterm's terminal, and waits until xterm's window bears it.
    bool tookTitle(std::chrono::steady_clock::time_point end);

    const XDisplay& display_;
    std::string folder_;
    XtermSetup setup_;
    std::string title_;
    int titlesWritten_ = 0;
    std::unique_ptr<BackgroundProcess> xterm_;
    std::string terminal_;
    pid_t holder_ = -1;  // the command that holds the terminal open
    CellGrid grid_{};
    std::string error_;
};

#endif
