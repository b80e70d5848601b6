#include "renderer/renderer.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "renderer/colour_change.h"
#include "renderer/cp437.h"
#include "renderer/cursor_moves.h"
#include "renderer/row_plan.h"

namespace console_host {

namespace {

// Far more than any move costs.
const int unaffordable = 1 << 20;

// The designations of the G0 character set, which a terminal without UTF-8 shows glyphs in.
const char* designation(CharacterSet set) {
    return set == CharacterSet::decGraphics ? "\x1b(0" : "\x1b(B";
}

// A way along a row: one of the cursor moves, or the cells the terminal already shows printed
// again (reprint), which moves the cursor over them; cost is its bytes.
struct Horizontal {
    Way way;
    bool reprint;
};

// How the cursor gets from where the pen stands to a cell: one absolute move, or a vertical way
// and a horizontal one, with a carriage return before them or between them (the horizontal way
// then starts from column 0).
struct CursorPlan {
    bool absolute = false;
    bool returnBefore = false;   // where the wrap is pending
    bool returnBetween = false;  // where going along from column 0 is cheaper
    int dy = 0;
    Way vertical{Move::none, 0};
    int fromX = 0;  // the column the horizontal way starts from
    Horizontal horizontal{{Move::none, 0}, false};
};

// The cheapest way dy rows down (up where dy is negative), in the column the cursor is in.
Way vertical(int dy) {
    if (dy == 0) return {Move::none, 0};
    return dy > 0 ? cheapestWay(Direction::down, dy) : cheapestWay(Direction::up, -dy);
}

}  // namespace

// The bytes of one frame: each changed row brought up to date against the cells the terminal
// shows, which are kept in step with every byte written, as the pen is. What to draw is planned
// first (row_plan.h, the moves below, colour_change.h); the members that write send the plan.
class Renderer::Frame {
public:
    Frame(const ScreenBuffer& buffer, const View& view, const TerminalAbilities& abilities,
          Cell* shown, Pen& pen, std::string& out)
        : buffer_(buffer),
          view_(view),
          abilities_(abilities),
          shown_(shown),
          pen_(pen),
          out_(out) {}

    bool rowDiffers(int y) const {
        return memcmp(wanted(y), shownRow(y), sizeof(Cell) * view_.cols) != 0;
    }
    void drawOnClearedScreen(Position cursor);
    void drawRow(int y);
    void moveTo(int x, int y);

private:
    const Cell* wanted(int y) const { return buffer_.row(view_.originY + y) + view_.originX; }
    Cell* shownRow(int y) const { return shown_ + (size_t)y * view_.cols; }
    // Every cell as one 4-byte copy (a cell has no padding), not field by field.
    void setShownTo(Cell c) {
        Cell* cells = shownRow(0);
        size_t count = (size_t)view_.cols * view_.rows;
        for (size_t i = 0; i < count; ++i) memcpy(&cells[i], &c, sizeof c);
    }

    void clearScreen(Position cursor);
    // The background most of the view's blanks have, and how many have it.
    struct Blanks {
        int background;
        int count;
    };
    Blanks mostBlankBackground() const;

    // Moves: planned from the pen and the shown cells, then sent.
    void moveToPrint(int x, int y);
    CursorPlan planMove(int x, int y) const;
    Horizontal horizontal(int from, int to, int y) const;
    int reprintCost(int from, int to, int y, int limit) const;
    void sendMove(const CursorPlan& plan, int x, int y);
    void sendHorizontal(const Horizontal& h, int from, int to, int y);

    int glyphCostAsItStands(uint8_t ch) const;
    const Utf8Glyph& utf8Glyph(uint8_t ch) const;
    void appendGlyph(uint8_t ch);
    void setColours(int fg, int bg);
    void print(int x, int y, const Cell& c);

    const ScreenBuffer& buffer_;
    const View& view_;
    const TerminalAbilities& abilities_;
    Cell* shown_;
    Pen& pen_;
    std::string& out_;
};

// The whole view drawn afresh, the cursor put where it is to end. With back-colour erase the
// screen is cleared first and every row that the clear did not already make right is drawn;
// without it, an erase would leave the terminal's own background, so every cell is printed.
void Renderer::Frame::drawOnClearedScreen(Position cursor) {
    if (abilities_.backColourErase)
        clearScreen(cursor);
    else
        setShownTo(unknownCell);
    for (int y = 0; y < view_.rows; ++y)
        if (rowDiffers(y)) drawRow(y);
    moveTo(cursor.x, cursor.y);
}

// One row brought up to date as its plan says: the cells that do not already show as wanted
// printed, then the erase, if the plan has one.
void Renderer::Frame::drawRow(int y) {
    const Cell* want = wanted(y);
    Cell* have = shownRow(y);
    int cols = view_.cols;
    RowPlan plan = planRow(want, have, cols, abilities_.backColourErase);
    int printedTo = plan.eraseFrom >= 0 ? plan.eraseFrom - 1 : plan.last;
    for (int x = plan.first; x <= printedTo; ++x) {
        if (showsAs(have[x], want[x])) continue;
        moveToPrint(x, y);
        print(x, y, want[x]);
    }
    if (plan.eraseFrom >= 0) {
        moveTo(plan.eraseFrom, y);
        setColours(anyForeground, backgroundOf(want[cols - 1]));
        out_ += "\x1b[K";
    }
    // Every cell now looks as wanted; holding the wanted bytes lets the next frame pass over
    // this row with one comparison.
    memcpy(have, want, sizeof(Cell) * cols);
}

inline Renderer::Frame::Blanks Renderer::Frame::mostBlankBackground() const {
    int count[16] = {};
    for (int y = 0; y < view_.rows; ++y) {
        const Cell* want = wanted(y);
        for (int x = 0; x < view_.cols; ++x)
            if (isBlank(want[x])) ++count[backgroundOf(want[x])];
    }
    int background = (int)(std::max_element(count, count + 16) - count);
    return {background, count[background]};
}

// Erases the whole screen in the background most of the view's blanks have, so that drawing
// afterwards has the least left to do; the cursor is to end on `cursor`.
void Renderer::Frame::clearScreen(Position cursor) {
    Blanks most = mostBlankBackground();
    setColours(anyForeground, most.background);
    Cell blank = {' ', 0, (uint16_t)(most.background << 4 | startForeground)};
    bool nothingToDraw = most.count == view_.cols * view_.rows;
    // From the top-left cell, ESC [ J erases the screen a byte shorter than ESC [ 2 J does
    // from anywhere: worth it when the cursor goes there next anyway.
    bool atHome = pen_.cursorX == 0 && pen_.cursorY == 0 && !pen_.wrapPending;
    if (atHome || !showsAs(blank, wanted(0)[0]) ||
        (nothingToDraw && cursor.x == 0 && cursor.y == 0)) {
        moveTo(0, 0);
        out_ += "\x1b[J";
    } else {
        out_ += "\x1b[2J";
        // Whether an erase ends a pending wrap differs between terminals.
        if (pen_.wrapPending) {
            pen_.cursorX = pen_.cursorY = -1;
            pen_.wrapPending = false;
        }
    }
    setShownTo(blank);
}

// Puts the cursor on (x, y) for the glyph printed next, which after the last column wraps to
// the start of the row below by itself.
inline void Renderer::Frame::moveToPrint(int x, int y) {
    if (pen_.wrapPending && x == 0 && y == pen_.cursorY + 1) return;
    moveTo(x, y);
}

// The cheaper of an absolute move and a relative one, planned once and then sent as planned.
inline void Renderer::Frame::moveTo(int x, int y) {
    if (pen_.cursorX == x && pen_.cursorY == y) return;
    sendMove(planMove(x, y), x, y);
}

CursorPlan Renderer::Frame::planMove(int x, int y) const {
    CursorPlan plan;
    if (pen_.cursorX < 0) {
        plan.absolute = true;
        return plan;
    }
    plan.dy = y - pen_.cursorY;
    plan.vertical = vertical(plan.dy);
    Horizontal fromStart = horizontal(0, x, y);
    // Where the wrap is pending, a carriage return is the one relative move that every
    // terminal makes alike: it comes first.
    Horizontal along = pen_.wrapPending ? Horizontal{{Move::none, unaffordable}, false}
                                        : horizontal(pen_.cursorX, x, y);
    int returnCost = moveCost(Move::carriageReturn, 1);
    bool returnFirst =
        pen_.wrapPending || (pen_.cursorX != 0 && returnCost + fromStart.way.cost < along.way.cost);
    int relative =
        plan.vertical.cost + (returnFirst ? returnCost + fromStart.way.cost : along.way.cost);
    if (cursorPositionCost(x, y) <= relative) {
        plan.absolute = true;
        return plan;
    }
    plan.returnBefore = pen_.wrapPending;
    plan.returnBetween = returnFirst && !pen_.wrapPending;
    plan.fromX = returnFirst ? 0 : pen_.cursorX;
    plan.horizontal = returnFirst ? fromStart : along;
    return plan;
}

// The cheapest way along row y from one column to another.
inline Horizontal Renderer::Frame::horizontal(int from, int to, int y) const {
    if (to == from) return {{Move::none, 0}, false};
    if (to < from) return {cheapestWay(Direction::left, from - to), false};
    Way forward = cheapestWay(Direction::right, to - from);
    // Every glyph is a byte at least: printing again pays only over fewer cells than that.
    if (to - from >= forward.cost) return {forward, false};
    int reprint = reprintCost(from, to, y, forward.cost);
    if (reprint < forward.cost) return {{Move::none, reprint}, true};
    return {forward, false};
}

// Printing the cells the terminal already shows moves the cursor over them, when the current
// colours and character set draw them as they are; unaffordable where that is not so or costs
// more than the limit.
inline int Renderer::Frame::reprintCost(int from, int to, int y, int limit) const {
    const Cell* have = shownRow(y);
    int cost = 0;
    for (int x = from; x < to; ++x) {
        const Cell& c = have[x];
        if (!isKnown(c) || backgroundOf(c) != pen_.bg) return unaffordable;
        if (!isBlank(c) && foregroundOf(c) != pen_.fg) return unaffordable;
        int length = glyphCostAsItStands(c.ch);
        if (length < 0) return unaffordable;
        cost += length;
        if (cost >= limit) return unaffordable;
    }
    return cost;
}

void Renderer::Frame::sendMove(const CursorPlan& plan, int x, int y) {
    if (plan.absolute) {
        appendCursorPosition(out_, x, y);
    } else {
        if (plan.returnBefore) appendMove(out_, Move::carriageReturn, 1);
        if (plan.dy != 0) appendMove(out_, plan.vertical.move, abs(plan.dy));
        if (plan.returnBetween) appendMove(out_, Move::carriageReturn, 1);
        sendHorizontal(plan.horizontal, plan.fromX, x, y);
    }
    pen_.cursorX = x;
    pen_.cursorY = y;
    pen_.wrapPending = false;
}

void Renderer::Frame::sendHorizontal(const Horizontal& h, int from, int to, int y) {
    if (!h.reprint) {
        if (to != from) appendMove(out_, h.way.move, abs(to - from));
        return;
    }
    for (int x = from; x < to; ++x) appendGlyph(shownRow(y)[x].ch);
}

// The bytes of the glyph in the character set the terminal is in now; -1 when it needs the
// other set.
inline int Renderer::Frame::glyphCostAsItStands(uint8_t ch) const {
    if (abilities_.utf8) return utf8Glyph(ch).length;
    CharacterSet set = cp437Vt(ch).set;
    if (set == CharacterSet::either || (int)set == pen_.characterSet) return 1;
    return -1;
}

// The UTF-8 form of a glyph, in one cell also where the terminal draws ambiguous-width
// characters wide.
inline const Utf8Glyph& Renderer::Frame::utf8Glyph(uint8_t ch) const {
    return abilities_.ambiguousWide ? cp437SingleWidthUtf8(ch) : cp437Utf8(ch);
}

// The glyph of an 8-bit character: its UTF-8 form, or on a terminal without UTF-8 its nearest
// ASCII byte, in DEC Special Graphics where it is a shade or a line. The character set is
// designated only where a glyph needs the other one.
inline void Renderer::Frame::appendGlyph(uint8_t ch) {
    if (abilities_.utf8) {
        const Utf8Glyph& g = utf8Glyph(ch);
        out_.append(g.bytes, g.length);
        return;
    }
    const VtGlyph& g = cp437Vt(ch);
    if (g.set != CharacterSet::either && (int)g.set != pen_.characterSet) {
        out_ += designation(g.set);
        pen_.characterSet = (int)g.set;
    }
    out_ += g.byte;
}

inline void Renderer::Frame::setColours(int fg, int bg) {
    bool eightColours = abilities_.colours < 16;
    ColourChange change = colourChange(pen_, fg, bg, eightColours);
    if (!change.sendsAnything()) return;
    appendColourChange(out_, change, eightColours);
    applyColourChange(pen_, change);
}

inline void Renderer::Frame::print(int x, int y, const Cell& c) {
    setColours(isBlank(c) ? anyForeground : foregroundOf(c), backgroundOf(c));
    appendGlyph(c.ch);
    shownRow(y)[x] = c;
    // Printed in the last column, the cursor stays on it until the next glyph wraps.
    bool last = x + 1 == view_.cols;
    pen_.cursorX = last ? x : x + 1;
    pen_.cursorY = y;
    pen_.wrapPending = last;
}

Renderer::Renderer(const TerminalAbilities& abilities) : abilities_(abilities) {}

void Renderer::invalidate() { valid_ = false; }

void Renderer::render(const ScreenBuffer& buffer, const View& view, std::string& out) {
    // The host keeps the view within the buffer; a view that is not would read outside it.
    if (view.cols <= 0 || view.rows <= 0 || view.originX < 0 || view.originY < 0 ||
        view.originX + view.cols > buffer.width() || view.originY + view.rows > buffer.height())
        return;
    if (view.cols != cols_ || view.rows != rows_) valid_ = false;
    if (!valid_) {
        cols_ = view.cols;
        rows_ = view.rows;
        shown_.assign((size_t)cols_ * rows_, unknownCell);
        pen_ = Pen();
        cursorShown_ = -1;
    }
    bool visible = buffer.cursorVisible();
    // Hidden before drawing, so that the cursor is not seen running over the screen.
    if (!visible && cursorShown_ != 0) {
        out += "\x1b[?25l";
        cursorShown_ = 0;
    }
    Position cursor = buffer.cursor();
    cursor.x = std::max(0, std::min(cursor.x - view.originX, view.cols - 1));
    cursor.y = std::max(0, std::min(cursor.y - view.originY, view.rows - 1));

    Frame frame(buffer, view, abilities_, shown_.data(), pen_, out);
    if (!valid_) {
        // Nothing about the terminal is known: not its colours, nor what it shows.
        frame.drawOnClearedScreen(cursor);
        valid_ = true;
    } else {
        drawChanges(frame, buffer, view, cursor, out);
    }
    if (visible && cursorShown_ != 1) {
        out += "\x1b[?25h";
        cursorShown_ = 1;
    }
}

// The rows that changed drawn over what the terminal shows. Where much changes, clearing first
// and drawing on the blank screen may cost less: both ways are written and the shorter is kept.
void Renderer::drawChanges(Frame& frame, const ScreenBuffer& buffer, const View& view,
                           Position cursor, std::string& out) {
    changedRows_.clear();
    for (int y = 0; y < rows_; ++y)
        if (frame.rowDiffers(y)) changedRows_.push_back(y);
    bool tryClearing = abilities_.backColourErase && changedRows_.size() * 4 >= (size_t)rows_;
    Pen trialPen = pen_;
    if (tryClearing) trialShown_ = shown_;
    size_t start = out.size();
    for (int y : changedRows_) frame.drawRow(y);
    frame.moveTo(cursor.x, cursor.y);
    if (!tryClearing) return;
    trial_.clear();
    Frame trial(buffer, view, abilities_, trialShown_.data(), trialPen, trial_);
    trial.drawOnClearedScreen(cursor);
    if (trial_.size() < out.size() - start) {
        out.resize(start);
        out += trial_;
        shown_.swap(trialShown_);
        pen_ = trialPen;
    }
}

const char* handBackSequence(const TerminalAbilities& abilities) {
    return abilities.utf8 ? "\x1b[m\x1b[?25h" : "\x1b[m\x1b(B\x1b[?25h";
}

}  // namespace console_host
