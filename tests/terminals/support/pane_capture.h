// What tmux's `capture-pane -p -e -N` prints, read back into cells: the text of each, and the
// colours and boldness its escape codes give it (each code holds until the next changes it, from
// one row to the next). Pure.
#ifndef DOTGOLD_TERMINALS_PANE_CAPTURE_H
#define DOTGOLD_TERMINALS_PANE_CAPTURE_H

#include <string>
#include <vector>

struct PaneCell {
    std::string glyph = " ";  // UTF-8
    // Console colour numbers (1 blue, 4 red, 8 bright: as the game's textcolor counts them), or
    // terminalDefault where no code set the colour (the terminal's own, as SGR 39 and 49 ask).
    static constexpr int terminalDefault = -1;
    int fg = terminalDefault;
    int bg = terminalDefault;
    bool bold = false;
};

struct PaneCapture {
    int cols = 0;
    std::vector<std::vector<PaneCell>> rows;
    // Every SGR parameter in the capture, in order (38;5;n as 38, 5 and n).
    std::vector<int> codes;
    const PaneCell& at(int x, int y) const { return rows[(size_t)y][(size_t)x]; }  // 0-based
    // The text of a row, trailing blanks dropped.
    std::string text(int y) const;
};

PaneCapture readPaneCapture(const std::string& capture, int cols);

#endif
