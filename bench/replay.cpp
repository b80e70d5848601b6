#include "replay.h"

#include "vterm_screen.h"

namespace {

ShownScreen shownScreenOf(const VtermScreen& terminal) {
    ShownScreen s;
    s.cols = terminal.cols();
    s.rows = terminal.rows();
    s.cells.reserve((size_t)s.cols * s.rows);
    for (int y = 0; y < s.rows; ++y)
        for (int x = 0; x < s.cols; ++x)
            s.cells.push_back(ShownCell{terminal.codePoint(x, y), terminal.foreground(x, y), terminal.background(x, y)});
    s.cursorX = terminal.cursorX();
    s.cursorY = terminal.cursorY();
    s.cursorVisible = terminal.cursorVisible();
    return s;
}

}  // namespace

std::vector<ShownScreen> screensOfFrames(const std::vector<Frame>& frames, int cols, int rows) {
    VtermScreen terminal(cols, rows);
    std::vector<ShownScreen> screens;
    screens.push_back(shownScreenOf(terminal));
    for (const Frame& f : frames) {
        terminal.feed(f.bytes);
        screens.push_back(shownScreenOf(terminal));
    }
    return screens;
}
