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

// A cell of what the terminal shows that holds something not known (before the first frame
// on a terminal without back-colour erase): only printing it makes it known. No cell of the
// buffer has the reserved byte set.
const Cell unknownCell = {0, 1, 0};
bool isKnown(const Cell& c) { return c.reserved == 0; }
bool sameBytes(const Cell& a, const Cell& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Whether the terminal, showing `shown`, already shows `want`: attribute bits above the
// colours show nothing, and neither does the foreground of a blank.
bool showsAs(const Cell& shown, const Cell& want) {
    if (!isKnown(shown)) return false;
    if (isBlank(want)) return isBlank(shown) && backgroundOf(want) == backgroundOf(shown);
    return want.ch == shown.ch && ((want.attr ^ shown.attr) & 0xFF) == 0;
}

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

// The designations of the G0 character set, which a terminal without UTF-8 shows glyphs in.
const char* designation(CharacterSet set) {
    return set == CharacterSet::decGraphics ? "\x1b(0" : "\x1b(B";
}

}  // namespace

// The bytes of one frame: each changed row brought up to date against the cells the terminal
// shows, which are kept in step with every byte written.
class Renderer::Frame {
public:
    Frame(const ScreenBuffer& buffer, const View& view, const TerminalAbilities& abilities,
          Cell* shown, Terminal& terminal, std::string& out)
        : buffer_(buffer),
          view_(view),
          abilities_(abilities),
          shown_(shown),
          terminal_(terminal),
          out_(out) {}

    bool rowDiffers(int y) const {
        return memcmp(wanted(y), shownRow(y), sizeof(Cell) * view_.cols) != 0;
    }

    // The whole view drawn afresh, the cursor put where it is to end. With back-colour erase
    // the screen is cleared first and every row that the clear did not already make right is
    // drawn; without it, an erase would leave the terminal's own background, so every cell is
    // printed.
    void drawOnClearedScreen(Position cursor) {
        if (abilities_.backColourErase)
            clearScreen(cursor);
        else
            std::fill(shownRow(0), shownRow(0) + (size_t)view_.cols * view_.rows, unknownCell);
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
            if (last < first || !showsAs(have[last], want[last])) break;
            --last;
        }
        // The start of the row's tail of blanks in one background, which an erase can draw
        // at once; worked out only where an erase may pay.
        int tail = -1;
        for (int x = first; x <= last; ++x) {
            if (showsAs(have[x], want[x])) continue;
            // The erase costs 3 bytes and, unlike printing, keeps clear of the last column.
            if (abilities_.backColourErase && isBlank(want[x]) &&
                (last - x + 1 > 3 || last == cols - 1)) {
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

    // The cheaper of an absolute move and a relative one, each planned once and then sent as
    // planned.
    void moveTo(int x, int y) {
        Terminal& t = terminal_;
        if (t.cursorX == x && t.cursorY == y) return;
        if (t.cursorX < 0) {
            moveAbsolute(x, y);
            return;
        }
        Vertical down = vertical(y - t.cursorY);
        Horizontal fromStart = horizontal(0, x, y);
        // Where the wrap is pending, a carriage return is the one relative move that every
        // terminal makes alike: it comes first.
        Horizontal along =
            t.wrapPending ? Horizontal{unaffordable, Step::none} : horizontal(t.cursorX, x, y);
        bool returnFirst = t.wrapPending || (t.cursorX != 0 && 1 + fromStart.cost < along.cost);
        int relative = down.cost + (returnFirst ? 1 + fromStart.cost : along.cost);
        if (absoluteCost(x, y) <= relative) {
            moveAbsolute(x, y);
            return;
        }
        if (t.wrapPending) out_ += '\r';
        emitVertical(down, y - t.cursorY);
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
    enum class Step { none, forward, reprint, back, backspace, up, reverseIndex, down, lineFeeds };
    struct Horizontal {
        int cost;
        Step step;
    };
    struct Vertical {
        int cost;
        Step step;
    };

    const Cell* wanted(int y) const { return buffer_.row(view_.originY + y) + view_.originX; }
    Cell* shownRow(int y) const { return shown_ + (size_t)y * view_.cols; }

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
        if (atHome || !showsAs(blank, wanted(0)[0]) ||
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

    // The first of the row's cells whose bytes differ, two cells at a time; cols when none.
    static int firstDifference(const Cell* a, const Cell* b, int cols) {
        int x = 0;
        for (; x + 2 <= cols; x += 2) {
            uint64_t u, v;
            memcpy(&u, a + x, sizeof u);
            memcpy(&v, b + x, sizeof v);
            if (u != v) return sameBytes(a[x], b[x]) ? x + 1 : x;
        }
        return x < cols && !sameBytes(a[x], b[x]) ? x : cols;
    }

    // The last cell from `from` to `to` whose bytes may differ, two cells at a time; from - 1
    // when none does.
    static int lastDifference(const Cell* a, const Cell* b, int from, int to) {
        int x = to;
        for (; x - 1 >= from; x -= 2) {
            uint64_t u, v;
            memcpy(&u, a + x - 1, sizeof u);
            memcpy(&v, b + x - 1, sizeof v);
            if (u != v) return sameBytes(a[x], b[x]) ? x - 1 : x;
        }
        return x >= from && !sameBytes(a[x], b[x]) ? x : from - 1;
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

    // Line feeds move down one row each in the same column (the terminal's output is raw: no
    // carriage return is added), and a counted move pays off from 5 on. Up one row, ESC M
    // (reverse index) is a byte shorter than ESC [ A; it would scroll only on the top row,
    // which nothing moves up from.
    static Vertical vertical(int dy) {
        if (dy == 0) return {0, Step::none};
        if (dy == -1) return {2, Step::reverseIndex};
        if (dy < 0) return {countedCost(-dy), Step::up};
        if (dy <= countedCost(dy)) return {dy, Step::lineFeeds};
        return {countedCost(dy), Step::down};
    }

    void emitVertical(Vertical v, int dy) {
        switch (v.step) {
        case Step::reverseIndex: out_ += "\x1bM"; break;
        case Step::up: appendCounted(out_, -dy, 'A'); break;
        case Step::lineFeeds: out_.append((size_t)dy, '\n'); break;
        case Step::down: appendCounted(out_, dy, 'B'); break;
        default: break;
        }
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
    // current colours and character set draw them as they are; unaffordable where that is
    // not so or costs more than the limit.
    int reprintCost(int from, int to, int y, int limit) const {
        const Cell* have = shownRow(y);
        int cost = 0;
        for (int x = from; x < to; ++x) {
            const Cell& c = have[x];
            if (!isKnown(c) || backgroundOf(c) != terminal_.bg) return unaffordable;
            if (!isBlank(c) && foregroundOf(c) != terminal_.fg) return unaffordable;
            int length = glyphCostAsItStands(c.ch);
            if (length < 0) return unaffordable;
            cost += length;
            if (cost >= limit) return unaffordable;
        }
        return cost;
    }

    void emitHorizontal(Horizontal h, int from, int to, int y) {
        switch (h.step) {
        case Step::forward: appendCounted(out_, to - from, 'C'); break;
        case Step::back: appendCounted(out_, from - to, 'D'); break;
        case Step::backspace: out_.append((size_t)(from - to), '\b'); break;
        case Step::reprint:
            for (int x = from; x < to; ++x) appendGlyph(shownRow(y)[x].ch);
            break;
        default: break;
        }
    }

    // The bytes of the glyph in the character set the terminal is in now; -1 when it needs
    // the other set.
    int glyphCostAsItStands(uint8_t ch) const {
        if (abilities_.utf8) return utf8Glyph(ch).length;
        CharacterSet set = cp437Vt(ch).set;
        if (set == CharacterSet::either || (int)set == terminal_.characterSet) return 1;
        return -1;
    }

    // The UTF-8 form of a glyph, in one cell also where the terminal draws ambiguous-width
    // characters wide.
    const Utf8Glyph& utf8Glyph(uint8_t ch) const {
        return abilities_.ambiguousWide ? cp437SingleWidthUtf8(ch) : cp437Utf8(ch);
    }

    // The glyph of an 8-bit character: its UTF-8 form, or on a terminal without UTF-8 its
    // nearest ASCII byte, in DEC Special Graphics where it is a shade or a line. The
    // character set is designated only where a glyph needs the other one.
    void appendGlyph(uint8_t ch) {
        if (abilities_.utf8) {
            const Utf8Glyph& g = utf8Glyph(ch);
            out_.append(g.bytes, g.length);
            return;
        }
        const VtGlyph& g = cp437Vt(ch);
        if (g.set != CharacterSet::either && (int)g.set != terminal_.characterSet) {
            out_ += designation(g.set);
            terminal_.characterSet = (int)g.set;
        }
        out_ += g.byte;
    }

    // The SGR that brings the terminal to these colours, setting only what changes. Until
    // the first one the terminal may hold any attributes (bold, reverse, underline: whatever
    // was there before the program), so the first one resets them, as its empty first
    // parameter, which stands for 0, and sets both colours: ESC [ ; 3 7 ; 4 0 m.
    //
    // A terminal of 8 colours shows a bright foreground as bold and its base colour, and a
    // bright background as its base colour. Bold goes off only with a reset (SGR 22 is not in
    // every VT terminal), which sets both colours again.
    void setColours(int fg, int bg) {
        Terminal& t = terminal_;
        const bool eight = abilities_.colours < 16;
        if (eight) bg &= 7;
        bool wantBold = eight && fg != anyForeground && (fg & 8);
        bool reset = !t.attributesKnown || (t.bold && fg != anyForeground && !wantBold);
        if (reset && fg == anyForeground) fg = startForeground;  // only the first SGR
        bool fgChanges = fg != anyForeground && (reset || fg != t.fg);
        bool bgChanges = reset || bg != t.bg;
        bool boldChanges = wantBold && !t.bold;
        if (!fgChanges && !bgChanges && !boldChanges) return;

        out_ += "\x1b[";
        bool first = true;
        auto parameter = [&](int n) {
            if (!first) out_ += ';';
            appendNumber(out_, n);
            first = false;
        };
        if (reset) first = false;  // the empty first parameter
        if (boldChanges) parameter(1);
        if (fgChanges) parameter(eight ? 30 + ansiOfConsole[fg & 7] : foregroundCode(fg));
        if (bgChanges) parameter(eight ? 40 + ansiOfConsole[bg] : backgroundCode(bg));
        out_ += 'm';
        if (fgChanges) t.fg = fg;
        if (reset) t.bold = false;
        if (boldChanges) t.bold = true;
        t.bg = bg;
        t.attributesKnown = true;
    }

    // Every colour is sent as a colour, never as the terminal's default: those are the
    // console's only on a dark theme. So light grey is 37 and black 40 on every terminal.
    static int foregroundCode(int colour) {
        return (colour & 8 ? 90 : 30) + ansiOfConsole[colour & 7];
    }
    static int backgroundCode(int colour) {
        return (colour & 8 ? 100 : 40) + ansiOfConsole[colour & 7];
    }

    void print(int x, int y, const Cell& c) {
        setColours(isBlank(c) ? anyForeground : foregroundOf(c), backgroundOf(c));
        appendGlyph(c.ch);
        shownRow(y)[x] = c;
        // Printed in the last column, the cursor stays on it until the next glyph wraps.
        bool last = x + 1 == view_.cols;
        terminal_.cursorX = last ? x : x + 1;
        terminal_.cursorY = y;
        terminal_.wrapPending = last;
    }

    const ScreenBuffer& buffer_;
    const View& view_;
    const TerminalAbilities& abilities_;
    Cell* shown_;
    Terminal& terminal_;
    std::string& out_;
};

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

    Frame frame(buffer, view, abilities_, shown_.data(), terminal_, out);
    if (!valid_) {
        // Nothing about the terminal is known: not its colours, nor what it shows.
        frame.drawOnClearedScreen(cursor);
        valid_ = true;
    } else {
        changedRows_.clear();
        for (int y = 0; y < rows_; ++y)
            if (frame.rowDiffers(y)) changedRows_.push_back(y);
        // Where much changes, clearing first and drawing on the blank screen may cost less;
        // both ways are written and the shorter is kept.
        bool tryClearing = abilities_.backColourErase && changedRows_.size() * 4 >= (size_t)rows_;
        Terminal trialTerminal = terminal_;
        if (tryClearing) trialShown_ = shown_;
        size_t start = out.size();
        for (int y : changedRows_) frame.drawRow(y);
        frame.moveTo(cursor.x, cursor.y);
        if (tryClearing) {
            trial_.clear();
            Frame trial(buffer, view, abilities_, trialShown_.data(), trialTerminal, trial_);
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

const char* handBackSequence(const TerminalAbilities& abilities) {
    return abilities.utf8 ? "\x1b[m\x1b[?25h" : "\x1b[m\x1b(B\x1b[?25h";
}

}  // namespace host
