#include "replay.h"

#include "vterm_screen.h"

ShownScreen shownScreenOf(const VtermScreen& terminal) {
    ShownScreen s;
    s.cols = terminal.cols();
    s.rows = terminal.rows();
    s.cells.reserve((size_t)s.cols * s.rows);
    for (int y = 0; y < s.rows; ++y)
        for (int x = 0; x < s.cols; ++x)
            s.cells.push_back(ShownCell{terminal.codePoint(x, y), terminal.foreground(x, y),
                                        terminal.background(x, y)});
    s.cursorX = terminal.cursorX();
    s.cursorY = terminal.cursorY();
    s.cursorVisible = terminal.cursorVisible();
    s.penFg = terminal.penForeground();
    s.penBg = terminal.penBackground();
    return s;
}

std::vector<ShownScreen> screensOfFrames(const std::vector<TracedFrame>& frames, int cols,
                                         int rows) {
    VtermScreen terminal(cols, rows);
    std::vector<ShownScreen> screens;
    screens.push_back(shownScreenOf(terminal));
    // The program finds the terminal as whatever ran before it left it.
    screens.back().known = false;
    for (const TracedFrame& f : frames) {
        for (const std::string& w : f.writes) terminal.feed(w);
        screens.push_back(shownScreenOf(terminal));
    }
    return screens;
}
