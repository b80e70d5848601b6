#include "replay.h"

#include "vterm_screen.h"

namespace {

ShownScreen shownScreenOf(const VtermScreen& terminal, bool utf8, int characterSet) {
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
    s.utf8 = utf8;
    s.characterSet = characterSet;
    return s;
}

// The character set G0 holds after the bytes, from the last designation in them (ESC ( 0 for
// DEC Special Graphics, ESC ( B for ASCII); `before` where they hold none.
int characterSetAfter(const std::string& bytes, int before) {
    size_t dec = bytes.rfind("\x1b(0"), ascii = bytes.rfind("\x1b(B");
    if (dec == std::string::npos && ascii == std::string::npos) return before;
    if (ascii == std::string::npos) return 1;
    if (dec == std::string::npos) return 0;
    return dec > ascii ? 1 : 0;
}

}  // namespace

std::vector<ShownScreen> screensOfFrames(const std::vector<Frame>& frames, int cols, int rows,
                                         bool utf8) {
    VtermScreen terminal(cols, rows, utf8);
    std::vector<ShownScreen> screens;
    int characterSet = -1;
    screens.push_back(shownScreenOf(terminal, utf8, characterSet));
    // The program finds the terminal as whatever ran before it left it.
    screens.back().known = false;
    for (const Frame& f : frames) {
        terminal.feed(f.bytes);
        characterSet = characterSetAfter(f.bytes, characterSet);
        screens.push_back(shownScreenOf(terminal, utf8, characterSet));
    }
    return screens;
}
