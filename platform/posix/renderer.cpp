#include "renderer.h"

#include <string.h>

#include <algorithm>

#include "cp437.h"

namespace host {

namespace {

// The console's start foreground, light grey: what a blank is drawn with when nothing asks
// for another.
const int startForeground = startAttribute & 0x0F;
// A blank shows no foreground, so drawing one leaves the foreground as it is.
const int anyForeground = -1;
// Far more than any move costs.
const int unaffordable = 1 << 20;

// The console counts blue as bit 0 and red as bit 2; ANSI counts red as 0 and blue as 2.
const uint8_t ansiOfConsole[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int foregroundOf(const Cell& c) { return c.attr & 0x0F; }
int backgroundOf(const Cell& c) { return (c.attr >> 4) & 0x0F; }
// Character 0 shows as a space, as it does on the console.
bool isBlank(const Cell& c) { return c.ch == ' ' || c.ch == 0; }

// Whether the two cells look alike on the terminal: attribute bits above the colours show
// nothing, and neither does the foreground of a blank.
bool looksSame(const Cell& a, const Cell& b) {
    if (isBlank(a)) return isBlank(b) && backgroundOf(a) == backgroundOf(b);
    return a.ch == b.ch && ((a.attr ^ b.attr) & 0xFF) == 0;
}

// Every colour is sent as a colour, never as the terminal's default: those are the console's
// only on a dark theme. So light grey is 37 and black 40 on every terminal.
int foregroundCode(int colour) { return (colour & 8 ? 90 : 30) + ansiOfConsole[colour & 7]; }

int backgroundCode(int colour) { return (colour & 8 ? 100 : 40) + ansiOfConsole[colour & 7]; }

int digits(int n) {
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// A control sequence with one count, which is left out when it is 1: ESC [ n A.
int countedCost(int n) { return n == 1 ? 3 : 3 + digits(n); }

// ESC [ row ; col H, each 1 left out (an empty parameter is its default): ESC [ H, ESC [ row H,
// ESC [ ; col H.
int absoluteCost(int x, int y) {
    return 3 + (y == 0 ? 0 : digits(y + 1)) + (x == 0 ? 0 : 1 + digits(x + 1));
}

// Line feeds move down one row each in the same column; a counted move pays off from 5 on.
int downCost(int n) { return std::min(n, countedCost(n)); }

// Up one row, ESC M (reverse index) is a byte shorter than ESC [ A; it would scroll only on
// the top row, which nothing moves up from.
int upCost(int n) { return n == 1 ? 2 : countedCost(n); }

// A decimal number, without taking memory from the heap for it.
void appendNumber(std::string& out, int n) {
    char digitsOf[12];
    int length = 0;
    do {
        digitsOf[length++] = (char)('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (length > 0) out += digitsOf[--length];
}

void appendCounted(std::string& out, int n, char final) {
    out += "\x1b[";
    if (n != 1) appendNumber(out, n);
    out += final;
}

void appendAbsolute(std::string& out, int x, int y) {
    out += "\x1b[";
    if (y != 0) appendNumber(out, y + 1);
    if (x != 0) {
        out += ';';
        appendNumber(out, x + 1);
    }
    out += 'H';
}

void appendGlyph(std::string& out, uint8_t ch) {
    const Utf8Glyph& g = cp437Utf8(ch);
    out.append(g.bytes, g.length);
}

}  // namespace

// The bytes of one frame: each changed row brought up to date against the cells the terminal
// shows, which are kept in step with every byte written.
class Renderer::Frame {
public:
    Frame(const ScreenBuffer& buffer, const View& view, Cell* shown, Terminal& terminal,
          std::string& out)
        : buffer_(buffer), view_(view), shown_(shown), terminal_(terminal), out_(out) {}

    bool rowDiffers(int y) const {
        return memcmp(wanted(y), shownRow(y), sizeof(Cell) * view_.cols) != 0;
    }

    // Erases the whole screen in the background most of the view's blanks have, so that
    // drawing afterwards has the least left to do; the cursor is to end on `cursor`.
    void clearScreen(Position cursor) {
        int count[16] = {};
        for (int y = 0; y < view_.rows; ++y) {
            const Cell* want = wanted(y);
            for (int x = 0; x < view_.cols; ++x)
                if (isBlank(want[x])) ++count[backgroundOf(want[x])];
        }
        int background = (int)(std::max_element(count, count + 16) - count);
        setColours(anyForeground, background);
        Cell blank = {' ', 0, (uint16_t)(background << 4 | startForeground)};
        // From the top-left cell, ESC [ J erases the screen a byte shorter than ESC [ 2 J does
        // from anywhere: worth it when the cursor goes there next anyway.
        bool nothingToDraw = count[background] == view_.cols * view_.rows;
        Terminal& t = terminal_;
        bool atHome = t.cursorX == 0 && t.cursorY == 0 && !t.wrapPending;
        if (atHome || !looksSame(wanted(0)[0], blank) ||
            (nothingToDraw && cursor.x == 0 && cursor.y == 0)) {
            moveTo(0, 0);
            out_ += "\x1b[J";
        } else {
            out_ += "\x1b[2J";
            // Whether an erase ends a pending wrap differs between terminals.
            if (t.wrapPending) {
                t.cursorX = t.cursorY = -1;
                t.wrapPending = false;
            }
        }
        std::fill(shownRow(0), shownRow(0) + (size_t)view_.cols * view_.rows, blank);
    }

    // The whole view drawn afresh: the screen cleared, then every row that the clear did not
    // already make right, and the cursor put where it is to end.
    void drawOnClearedScreen(Position cursor) {
        clearScreen(cursor);
        for (int y = 0; y < view_.rows; ++y)
            if (rowDiffers(y)) drawRow(y);
        moveTo(cursor.x, cursor.y);
    }

    void drawRow(int y) {
        const Cell* want = wanted(y);
        Cell* have = shownRow(y);
        int cols = view_.cols;
        int first = firstDifference(want, have, cols);
        int last = cols - 1;
        for (;;) {
            last = lastDifference(want, have, first, last);
            if (last < first || !looksSame(want[last], have[last])) break;
            --last;
        }
        // The start of the row's tail of blanks in one background, which an erase can draw
        // at once; worked out only where an erase may pay.
        int tail = -1;
        for (int x = first; x <= last; ++x) {
            if (want[x] == have[x] || looksSame(want[x], have[x])) continue;
            // The erase costs 3 bytes and, unlike printing, keeps clear of the last column.
            if (isBlank(want[x]) && (last - x + 1 > 3 || last == cols - 1)) {
                if (tail < 0) tail = blankTail(want);
                if (x >= tail) {
                    moveTo(x, y);
                    setColours(anyForeground, backgroundOf(want[cols - 1]));
                    out_ += "\x1b[K";
                    break;
                }
            }
            moveToPrint(x, y);
            print(x, y, want[x]);
        }
        // Every cell now looks as wanted; holding the wanted bytes lets the next frame pass
        // over this row with one comparison.
        memcpy(have, want, sizeof(Cell) * cols);
    }

    // Puts the cursor on (x, y) for the glyph printed next, which after the last column
    // wraps to the start of the row below by itself.
    void moveToPrint(int x, int y) {
        const Terminal& t = terminal_;
        if (t.wrapPending && x == 0 && y == t.cursorY + 1) return;
        moveTo(x, y);
    }

    void moveTo(int x, int y) {
        Terminal& t = terminal_;
        if (t.cursorX == x && t.cursorY == y) return;
        if (t.cursorX < 0) {
            moveAbsolute(x, y);
            return;
        }
        int absolute = absoluteCost(x, y);
        int dy = y - t.cursorY;
        int vertical = dy < 0 ? upCost(-dy) : dy > 0 ? downCost(dy) : 0;
        Horizontal fromStart = horizontal(0, x, y);
        // Where the wrap is pending, a carriage return is the one relative move that every
        // terminal makes alike: it comes first.
        Horizontal along =
            t.wrapPending ? Horizontal{unaffordable, Step::none} : horizontal(t.cursorX, x, y);
        bool returnFirst = t.wrapPending || (t.cursorX != 0 && 1 + fromStart.cost < along.cost);
        int relative = vertical + (returnFirst ? 1 + fromStart.cost : along.cost);
        if (absolute <= relative) {
            moveAbsolute(x, y);
            return;
        }
        if (t.wrapPending) out_ += '\r';
        if (dy == -1) {
            out_ += "\x1bM";
        } else if (dy < 0) {
            appendCounted(out_, -dy, 'A');
        } else if (dy > 0) {
            if (dy <= countedCost(dy))
                out_.append((size_t)dy, '\n');
            else
                appendCounted(out_, dy, 'B');
        }
        if (returnFirst) {
            if (!t.wrapPending) out_ += '\r';
            emitHorizontal(fromStart, 0, x, y);
        } else {
            emitHorizontal(along, t.cursorX, x, y);
        }
        t.cursorX = x;
        t.cursorY = y;
        t.wrapPending = false;
    }

private:
    enum class Step { none, forward, reprint, back, backspace };
    struct Horizontal {
        int cost;
        Step step;
    };

    const Cell* wanted(int y) const { return buffer_.row(view_.originY + y) + view_.originX; }
    Cell* shownRow(int y) const { return shown_ + (size_t)y * view_.cols; }

    // The first of the row's cells whose bytes differ, two cells at a time; cols when none.
    static int firstDifference(const Cell* a, const Cell* b, int cols) {
        int x = 0;
        for (; x + 2 <= cols; x += 2) {
            uint64_t u, v;
            memcpy(&u, a + x, sizeof u);
            memcpy(&v, b + x, sizeof v);
            if (u != v) return a[x] != b[x] ? x : x + 1;
        }
        return x < cols && a[x] != b[x] ? x : cols;
    }

    // The last cell from `from` to `to` whose bytes may differ, two cells at a time; from - 1
    // when none does.
    static int lastDifference(const Cell* a, const Cell* b, int from, int to) {
        int x = to;
        for (; x - 1 >= from; x -= 2) {
            uint64_t u, v;
            memcpy(&u, a + x - 1, sizeof u);
            memcpy(&v, b + x - 1, sizeof v);
            if (u != v) return a[x] != b[x] ? x : x - 1;
        }
        return x >= from && a[x] != b[x] ? x : from - 1;
    }

    // Where the row's tail of blanks in the background of its last cell begins.
    int blankTail(const Cell* want) const {
        int tail = view_.cols;
        int background = backgroundOf(want[view_.cols - 1]);
        while (tail > 0 && isBlank(want[tail - 1]) && backgroundOf(want[tail - 1]) == background)
            --tail;
        return tail;
    }

    void moveAbsolute(int x, int y) {
        appendAbsolute(out_, x, y);
        terminal_.cursorX = x;
        terminal_.cursorY = y;
        terminal_.wrapPending = false;
    }

    // The cheapest way along row y from one column to another.
    Horizontal horizontal(int from, int to, int y) const {
        if (to == from) return {0, Step::none};
        if (to < from) {
            int n = from - to;
            return n <= countedCost(n) ? Horizontal{n, Step::backspace}
                                       : Horizontal{countedCost(n), Step::back};
        }
        int forward = countedCost(to - from);
        // Every glyph is a byte at least: printing again pays only over fewer cells than that.
        if (to - from >= forward) return {forward, Step::forward};
        int reprint = reprintCost(from, to, y, forward);
        return reprint < forward ? Horizontal{reprint, Step::reprint}
                                 : Horizontal{forward, Step::forward};
    }

    // Printing the cells the terminal already shows moves the cursor over them, when the
    // current colours draw them as they are; unaffordable where that is not so or costs more
    // than the limit.
    int reprintCost(int from, int to, int y, int limit) const {
        const Cell* have = shownRow(y);
        int cost = 0;
        for (int x = from; x < to; ++x) {
            const Cell& c = have[x];
            if (backgroundOf(c) != terminal_.bg) return unaffordable;
            if (!isBlank(c) && foregroundOf(c) != terminal_.fg) return unaffordable;
            cost += cp437Utf8(c.ch).length;
            if (cost >= limit) return unaffordable;
        }
        return cost;
    }

    void emitHorizontal(Horizontal h, int from, int to, int y) {
        switch (h.step) {
        case Step::none:
            break;
        case Step::forward:
            appendCounted(out_, to - from, 'C');
            break;
        case Step::back:
            appendCounted(out_, from - to, 'D');
            break;
        case Step::backspace:
            out_.append((size_t)(from - to), '\b');
            break;
        case Step::reprint:
            for (int x = from; x < to; ++x) appendGlyph(out_, shownRow(y)[x].ch);
            break;
        }
    }

    // The SGR that brings the terminal to these colours, setting only what changes. Until
    // the first one the terminal may hold any attributes (bold, reverse, underline: whatever
    // was there before the program), so the first one resets them, as its empty first
    // parameter, which stands for 0, and sets both colours: ESC [ ; 3 7 ; 4 0 m.
    void setColours(int fg, int bg) {
        Terminal& t = terminal_;
        bool reset = !t.attributesKnown;
        if (reset && fg == anyForeground) fg = startForeground;
        bool fgChanges = fg != anyForeground && fg != t.fg;
        bool bgChanges = bg != t.bg;
        if (!fgChanges && !bgChanges) return;

        out_ += "\x1b[";
        if (reset) out_ += ';';
        if (fgChanges) appendNumber(out_, foregroundCode(fg));
        if (fgChanges && bgChanges) out_ += ';';
        if (bgChanges) appendNumber(out_, backgroundCode(bg));
        out_ += 'm';
        if (fgChanges) t.fg = fg;
        t.bg = bg;
        t.attributesKnown = true;
    }

    void print(int x, int y, const Cell& c) {
        setColours(isBlank(c) ? anyForeground : foregroundOf(c), backgroundOf(c));
        appendGlyph(out_, c.ch);
        shownRow(y)[x] = c;
        // Printed in the last column, the cursor stays on it until the next glyph wraps.
        bool last = x + 1 == view_.cols;
        terminal_.cursorX = last ? x : x + 1;
        terminal_.cursorY = y;
        terminal_.wrapPending = last;
    }

    const ScreenBuffer& buffer_;
    const View& view_;
    Cell* shown_;
    Terminal& terminal_;
    std::string& out_;
};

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
        shown_.assign((size_t)cols_ * rows_, Cell());
        terminal_ = Terminal();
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
        Frame frame(buffer, view, shown_.data(), terminal_, out);
        frame.drawOnClearedScreen(cursor);
        valid_ = true;
    } else {
        Frame frame(buffer, view, shown_.data(), terminal_, out);
        changedRows_.clear();
        for (int y = 0; y < rows_; ++y)
            if (frame.rowDiffers(y)) changedRows_.push_back(y);
        // Where much changes, clearing first and drawing on the blank screen may cost less;
        // both ways are written and the shorter is kept.
        bool tryClearing = changedRows_.size() * 4 >= (size_t)rows_;
        Terminal trialTerminal = terminal_;
        if (tryClearing) trialShown_ = shown_;
        size_t start = out.size();
        for (int y : changedRows_) frame.drawRow(y);
        frame.moveTo(cursor.x, cursor.y);
        if (tryClearing) {
            trial_.clear();
            Frame trial(buffer, view, trialShown_.data(), trialTerminal, trial_);
            trial.drawOnClearedScreen(cursor);
            if (trial_.size() < out.size() - start) {
                out.resize(start);
                out += trial_;
                shown_.swap(trialShown_);
                terminal_ = trialTerminal;
            }
        }
    }

    if (visible && cursorShown_ != 1) {
        out += "\x1b[?25h";
        cursorShown_ = 1;
    }
}

const char* terminalRestoreSequence() { return "\x1b[m\x1b[?25h"; }

}  // namespace host
