// An xterm on a display of the test's own that runs no shell: its command only holds the
// terminal open and says which it is, so that a program started elsewhere (by the tests' runner,
// its keys from a pty of the runner's) writes its picture straight to xterm, byte for byte, with
// nothing in between to re-render it.
#ifndef DOTGOLD_TERMINALS_XTERM_WINDOW_H
#define DOTGOLD_TERMINALS_XTERM_WINDOW_H

#include <sys/types.h>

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

    // The whole screen once two pictures 100 ms apart are the same: xterm has drawn all that it
    // was sent. False, with error(), when it does not settle within the deadline.
    bool settledScreenshot(Image* shot, milliseconds deadline = milliseconds(10000));

private:
    bool screenshot(Image* shot);
    bool findWindow();

    const XDisplay& display_;
    std::string folder_;
    XtermSetup setup_;
    std::string title_;
    std::unique_ptr<BackgroundProcess> xterm_;
    std::string terminal_;
    pid_t holder_ = -1;  // the command that holds the terminal open
    CellGrid grid_{};
    std::string error_;
};

#endif
