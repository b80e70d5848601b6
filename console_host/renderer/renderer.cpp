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

// The frame's bytes, appended to its string piece by piece without the string's own work for
// each piece: the string grows ahead of them, a few times a frame, and is cut to what was
// written once the frame is done. An Out of cursor_moves.h.
class FrameBytes {
public:
    explicit FrameBytes(std::string& out) : out_(out), used_(out.size()) {}
    ~FrameBytes() { out_.resize(used_); }
    FrameBytes(const FrameBytes&) = delete;
    FrameBytes& operator=(const FrameBytes&) = delete;

    void operator+=(char c) { *room(1) = c; }
    void operator+=(const char* s) { append(s, strlen(s)); }
    // Byte by byte: the pieces are a few bytes long, shorter than a call of memcpy is.
    void append(const char* bytes, size_t n) {
        char* at = room(n);
        for (size_t i = 0; i < n; ++i) at[i] = bytes[i];
    }
    void append(size_t n, char c) {
        char* at = room(n);
        for (size_t i = 0; i < n; ++i) at[i] = c;
    }

private:
    // Where the next n bytes go, taken.
    char* room(size_t n) {
        if (used_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, used_ + n + 256));
        char* at = &out_[used_];
        used_ += n;
        return at;
    }

    std::string& out_;
    size_t used_;  // of out_'s bytes, those written
};

// Where a way of drawing is only weighed: its bytes counted as an Out of cursor_moves.h, not
// kept.
struct ByteCount {
    size_t size = 0;
    void operator+=(char) { ++size; }
    void operator+=(const char* s) { size += strlen(s); }
    void append(const char*, size_t n) { size += n; }
    void append(size_t n, char) { size += n; }
};

// Where the bytes would be worked out only to be counted, the cost model counts them; the
// frame takes the bytes themselves.
using console_host::appendColourChange;
using console_host::appendCursorPosition;
using console_host::appendMove;
void appendMove(ByteCount& out, Move move, int n) { out.size += (size_t)moveCost(move, n); }
void appendCursorPosition(ByteCount& out, int x, int y) {
    out.size += (size_t)cursorPositionCost(x, y);
}
void appendColourChange(ByteCount& out, const ColourChange& change, bool) {
    out.size += (size_t)colourChangeCost(change);
}

bool samePen(const Pen& a, const Pen& b) {
    return a.cursorX == b.cursorX && a.cursorY == b.cursorY && a.wrapPending == b.wrapPending &&
           a.fg == b.fg && a.bg == b.bg && a.attributesKnown == b.attributesKnown &&
           a.bold == b.bold && a.characterSet == b.characterSet;
}

bool sameCells(const Cell* a, const Cell* b, int count) {
    return memcmp(a, b, sizeof(Cell) * (size_t)count) == 0;
}

Blanks blanksOf(const ScreenBuffer& buffer, const View& view) {
    return mostBlankBackground(buffer.row(view.originY) + view.originX, (size_t)buffer.width(),
                               view.cols, view.rows);
}

// The bytes of one frame, sent to Out (the frame's FrameBytes, or a ByteCount that weighs a way of
// drawing), each changed row brought up to date against the cells the terminal shows, which are
// kept in step with every byte, as the pen is. What to draw is planned first (row_plan.h, the
// moves below, colour_change.h); the members that write send the plan.
//
// Only the row being drawn is held as the terminal shows it: a move steps over cells of that
// row, or, once every row is drawn, of a row that shows as wanted.
template <class Out>
class Frame {
public:
    Frame(const ScreenBuffer& buffer, const View& view, const TerminalAbilities& abilities,
          Pen& pen, Out& out)
        : buffer_(buffer), view_(view), abilities_(abilities), pen_(pen), out_(out) {}

    const Cell* wanted(int y) const { return buffer_.row(view_.originY + y) + view_.originX; }
    // Erases the whole screen in the background of `most`; the blank every cell then holds.
    Cell clearScreen(const Blanks& most, Position cursor);
    // Row y brought up to date from `have`, the cells the terminal shows there, which it then
    // holds as wanted.
    void drawRow(int y, Cell* have);
    void moveTo(int x, int y);

private:
    const Cell* shownRow(int y) const { return y == haveY_ ? have_ : wanted(y); }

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
    Pen& pen_;
    Out& out_;
    Cell* have_ = nullptr;  // the row being drawn, row haveY_
    int haveY_ = -1;
};

// One row brought up to date as its plan says: the cells that do not already show as wanted
// printed, then the erase, if the plan has one.
template <class Out>
void Frame<Out>::drawRow(int y, Cell* have) {
    have_ = have;
    haveY_ = y;
    const Cell* want = wanted(y);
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
    // this row with one comparison, and the moves after it step over the view's own cells.
    memcpy(have, want, sizeof(Cell) * cols);
    have_ = nullptr;
    haveY_ = -1;
}

// Erases the whole screen in the background most of the view's blanks have, so that drawing
// afterwards has the least left to do; the cursor is to end on `cursor`.
template <class Out>
Cell Frame<Out>::clearScreen(const Blanks& most, Position cursor) {
    setColours(anyForeground, most.background);
    Cell blank = most.blank;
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
    return blank;
}

// Puts the cursor on (x, y) for the glyph printed next, which after the last column wraps to
// the start of the row below by itself.
template <class Out>
inline void Frame<Out>::moveToPrint(int x, int y) {
    if (pen_.wrapPending && x == 0 && y == pen_.cursorY + 1) return;
    moveTo(x, y);
}

// The cheaper of an absolute move and a relative one, planned once and then sent as planned.
template <class Out>
inline void Frame<Out>::moveTo(int x, int y) {
    if (pen_.cursorX == x && pen_.cursorY == y) return;
    sendMove(planMove(x, y), x, y);
}

template <class Out>
CursorPlan Frame<Out>::planMove(int x, int y) const {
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
template <class Out>
inline Horizontal Frame<Out>::horizontal(int from, int to, int y) const {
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
template <class Out>
inline int Frame<Out>::reprintCost(int from, int to, int y, int limit) const {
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

template <class Out>
void Frame<Out>::sendMove(const CursorPlan& plan, int x, int y) {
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

template <class Out>
void Frame<Out>::sendHorizontal(const Horizontal& h, int from, int to, int y) {
    if (!h.reprint) {
        if (to != from) appendMove(out_, h.way.move, abs(to - from));
        return;
    }
    for (int x = from; x < to; ++x) appendGlyph(shownRow(y)[x].ch);
}

// The bytes of the glyph in the character set the terminal is in now; -1 when it needs the
// other set.
template <class Out>
inline int Frame<Out>::glyphCostAsItStands(uint8_t ch) const {
    if (abilities_.utf8) return utf8Glyph(ch).length;
    CharacterSet set = cp437Vt(ch).set;
    if (set == CharacterSet::either || (int)set == pen_.characterSet) return 1;
    return -1;
}

// The UTF-8 form of a glyph, in one cell also where the terminal draws ambiguous-width
// characters wide.
template <class Out>
inline const Utf8Glyph& Frame<Out>::utf8Glyph(uint8_t ch) const {
    return abilities_.ambiguousWide ? cp437SingleWidthUtf8(ch) : cp437Utf8(ch);
}

// The glyph of an 8-bit character: its UTF-8 form, or on a terminal without UTF-8 its nearest
// ASCII byte, in DEC Special Graphics where it is a shade or a line. The character set is
// designated only where a glyph needs the other one.
template <class Out>
inline void Frame<Out>::appendGlyph(uint8_t ch) {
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

template <class Out>
inline void Frame<Out>::setColours(int fg, int bg) {
    bool eightColours = abilities_.colours < 16;
    ColourChange change = colourChange(pen_, fg, bg, eightColours);
    if (!change.sendsAnything()) return;
    appendColourChange(out_, change, eightColours);
    applyColourChange(pen_, change);
}

template <class Out>
inline void Frame<Out>::print(int x, int y, const Cell& c) {
    setColours(isBlank(c) ? anyForeground : foregroundOf(c), backgroundOf(c));
    appendGlyph(c.ch);
    have_[x] = c;
    // Printed in the last column, the cursor stays on it until the next glyph wraps.
    bool last = x + 1 == view_.cols;
    pen_.cursorX = last ? x : x + 1;
    pen_.cursorY = y;
    pen_.wrapPending = last;
}

}  // namespace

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

    if (!valid_) {
        // Nothing about the terminal is known: not its colours, nor what it shows.
        drawOnClearedScreen(buffer, view, cursor, nullptr, out);
        valid_ = true;
    } else {
        drawChanges(buffer, view, cursor, out);
    }
    if (visible && cursorShown_ != 1) {
        out += "\x1b[?25h";
        cursorShown_ = 1;
    }
    drawnFrom_ = &buffer;
    drawnView_ = view;
    drawnAt_ = ScreenBuffer::writeCount();
}

// The whole view drawn afresh, the cursor put where it is to end. With back-colour erase the
// screen is cleared first and every row that the clear did not already make right is drawn;
// without it, an erase would leave the terminal's own background, so every cell is printed.
void Renderer::drawOnClearedScreen(const ScreenBuffer& buffer, const View& view, Position cursor,
                                   const Blanks* most, std::string& out) {
    FrameBytes bytes(out);
    Frame<FrameBytes> frame(buffer, view, abilities_, pen_, bytes);
    Cell blank = unknownCell;
    if (abilities_.backColourErase)
        blank = frame.clearScreen(most ? *most : blanksOf(buffer, view), cursor);
    std::fill(shown_.begin(), shown_.end(), blank);
    for (int y = 0; y < rows_; ++y)
        if (!sameCells(frame.wanted(y), shownRow(y), cols_)) frame.drawRow(y, shownRow(y));
    frame.moveTo(cursor.x, cursor.y);
}

// Every row shows what the view held at the last frame, so where the buffer and its window are
// the same, only the rows written since can differ.
void Renderer::findChangedRows(const ScreenBuffer& buffer, const View& view) {
    bool sameWindow = drawnFrom_ == &buffer && view.originX == drawnView_.originX &&
                      view.originY == drawnView_.originY;
    changedRows_.clear();
    for (int y = 0, row = view.originY; y < rows_; ++y, ++row) {
        if (sameWindow && !buffer.writtenSince(row, drawnAt_)) continue;
        if (!sameCells(buffer.row(row) + view.originX, shownRow(y), cols_))
            changedRows_.push_back(y);
    }
}

// The rows that changed drawn over what the terminal shows, or, where that costs more, the
// screen cleared and drawn afresh.
void Renderer::drawChanges(const ScreenBuffer& buffer, const View& view, Position cursor,
                           std::string& out) {
    findChangedRows(buffer, view);
    if (abilities_.backColourErase && changedRows_.size() * 4 >= (size_t)rows_) {
        Blanks most = blanksOf(buffer, view);
        if (clearingIsShorter(buffer, view, cursor, most)) {
            drawOnClearedScreen(buffer, view, cursor, &most, out);
            return;
        }
    }
    FrameBytes bytes(out);
    Frame<FrameBytes> frame(buffer, view, abilities_, pen_, bytes);
    for (int y : changedRows_) frame.drawRow(y, shownRow(y));
    frame.moveTo(cursor.x, cursor.y);
}

// Whether clearing the screen and drawing on it sends fewer bytes than drawing the changed
// rows over what the terminal shows. Each way's bytes are counted, row by row, on a copy of
// the row it draws over; a row that both ways draw over the same cells from the same pen
// costs them alike, and is weighed once.
bool Renderer::clearingIsShorter(const ScreenBuffer& buffer, const View& view, Position cursor,
                                 const Blanks& most) {
    ByteCount overBytes, clearBytes;
    Pen overPen = pen_, clearPen = pen_;
    Frame<ByteCount> over(buffer, view, abilities_, overPen, overBytes);
    Frame<ByteCount> clear(buffer, view, abilities_, clearPen, clearBytes);
    blankRow_.assign((size_t)cols_, clear.clearScreen(most, cursor));
    weighedRow_.resize((size_t)cols_);
    auto weigh = [&](Frame<ByteCount>& frame, int y, const Cell* shown) {
        memcpy(weighedRow_.data(), shown, sizeof(Cell) * (size_t)cols_);
        frame.drawRow(y, weighedRow_.data());
    };
    size_t next = 0;
    for (int y = 0; y < rows_; ++y) {
        bool overDraws = next < changedRows_.size() && changedRows_[next] == y;
        if (overDraws) ++next;
        bool clearDraws = !sameCells(clear.wanted(y), blankRow_.data(), cols_);
        const Cell* shown = shownRow(y);
        if (overDraws && clearDraws && samePen(overPen, clearPen) &&
            sameCells(shown, blankRow_.data(), cols_)) {
            size_t before = overBytes.size;
            weigh(over, y, shown);
            clearBytes.size += overBytes.size - before;
            clearPen = overPen;
            continue;
        }
        if (overDraws) weigh(over, y, shown);
        if (clearDraws) weigh(clear, y, blankRow_.data());
    }
    over.moveTo(cursor.x, cursor.y);
    clear.moveTo(cursor.x, cursor.y);
    return clearBytes.size < overBytes.size;
}

const char* handBackSequence(const TerminalAbilities& abilities) {
    return abilities.utf8 ? "\x1b[m\x1b[?25h" : "\x1b[m\x1b(B\x1b[?25h";
}

}  // namespace console_host
