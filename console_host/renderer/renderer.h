// Brings the terminal up to date with the screen buffer, from what the terminal is known to
// show and what the buffer holds. No system calls.
//
// What it guarantees: after the bytes of a frame the terminal shows the view cell for cell (the
// glyph of every character, its colours as colours, the cursor where the buffer has it and
// shown or hidden as the buffer says), and a frame in which nothing changed is no bytes at
// all. How few bytes: each changed row is drawn from its first to its last changed cell,
// unchanged cells between are stepped over by the cheapest cursor move (or by printing them
// again, where that is shorter), a run of blanks to the end of a row is erased, and colours
// and character sets are sent only where they change; where a quarter of the rows or more
// change, clearing the screen first and drawing on it is weighed as well, by counting the
// bytes of both ways, and the shorter is drawn. That is greedy row by row, not a search for
// the fewest bytes; the benchmark (bench/) measures it against a lower bound of any
// renderer's bytes.
//
// How little work: the rows that no one wrote since the last frame of the same buffer and
// window (ScreenBuffer::writtenSince) are passed over unread.
#ifndef DOTGOLD_CONSOLE_HOST_RENDERER_H
#define DOTGOLD_CONSOLE_HOST_RENDERER_H

#include <stdint.h>

#include <string>
#include <vector>

#include "renderer/pen.h"
#include "renderer/row_plan.h"
#include "terminfo/terminal_abilities.h"
#include "windows_console/screen_buffer.h"

namespace console_host {

// The part of the buffer the terminal shows, the console window: cols x rows cells from
// (originX, originY).
struct View {
    int originX;
    int originY;
    int cols;
    int rows;
};

class Renderer {
public:
    explicit Renderer(const TerminalAbilities& abilities = TerminalAbilities());

    // Appends to out the bytes that turn what the terminal shows into the view of buffer,
    // cursor position and visibility included; appends nothing when they already agree.
    void render(const ScreenBuffer& buffer, const View& view, std::string& out);
    // Forgets what the terminal shows, so that the next frame repaints all of it (first frame,
    // resume after suspend, resize).
    void invalidate();

private:
    Cell* shownRow(int y) { return shown_.data() + (size_t)y * cols_; }
    // The rows that may differ from what the terminal shows, into changedRows_.
    void findChangedRows(const ScreenBuffer& buffer, const View& view);
    void drawChanges(const ScreenBuffer& buffer, const View& view, Position cursor,
                     std::string& out);
    // most: the view's blanks, where they have been counted already.
    void drawOnClearedScreen(const ScreenBuffer& buffer, const View& view, Position cursor,
                             const Blanks* most, std::string& out);
    bool clearingIsShorter(const ScreenBuffer& buffer, const View& view, Position cursor,
                           const Blanks& most);

    TerminalAbilities abilities_;
    // What the terminal shows, cols_ x rows_ cells, as far as this renderer has made it so.
    std::vector<Cell> shown_;
    int cols_ = 0;
    int rows_ = 0;
    bool valid_ = false;
    Pen pen_;
    int cursorShown_ = -1;  // -1: not known, 0 hidden, 1 visible
    // The buffer and window the terminal was last brought up to date with, and the buffer's
    // write count then.
    const ScreenBuffer* drawnFrom_ = nullptr;
    View drawnView_ = {0, 0, 0, 0};
    uint64_t drawnAt_ = 0;

    // Scratch kept from frame to frame so that a frame allocates nothing: the rows that
    // differ, and the rows a way of drawing is weighed on.
    std::vector<int> changedRows_;
    std::vector<Cell> blankRow_;
    std::vector<Cell> weighedRow_;
};

// The bytes that hand the terminal back at exit, on suspend and on every way out: its own
// colours again (SGR 0), the ASCII character set where the game may have left DEC Special
// Graphics, and the cursor visible.
const char* handBackSequence(const TerminalAbilities& abilities);

}  // namespace console_host

#endif
