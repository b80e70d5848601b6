#include "frame_bound.h"

#include <algorithm>
#include <array>
#include <deque>

#include "renderer/cursor_moves.h"
#include "vterm_screen.h"

namespace {

using console_host::cheapestWay;
using console_host::cursorPositionCost;
using console_host::Direction;
using console_host::Move;
using console_host::moveCost;

const long unreachable = 1L << 40;

// A pen: the foreground and background the terminal draws in, each one of the 16 console
// colours or the terminal's own default (which no renderer sets, but a terminal may hold), and
// the character set G0 holds on a terminal without UTF-8: ASCII (0, the only one a UTF-8
// terminal is taken to use) or DEC Special Graphics (1).
const int ownColour = 16;
const int colourCount = 17;
const int setCount = 2;
const int penCount = setCount * colourCount * colourCount;
using Pens = std::array<long, penCount>;

int penOf(int fg, int bg, int set) { return (set * colourCount + fg) * colourCount + bg; }
int fgOf(int pen) { return pen / colourCount % colourCount; }
int bgOf(int pen) { return pen % colourCount; }
int setOf(int pen) { return pen / (colourCount * colourCount); }
int colourIndex(int colour) { return colour >= 0 && colour < 16 ? colour : ownColour; }

// ESC ( 0 or ESC ( B.
const int designation = 3;

bool isBlank(const ShownCell& c) { return c.codePoint == ' '; }

// SGR parameters: 30..37 and 90..97 for the foreground are two digits; 40..47 for the
// background two, 100..107 three. The terminal's defaults (39, 49, or a reset) are never the
// console's colours on every theme, so no renderer that shows the console's colours uses them.
int bgLength(int bg) { return bg >= 8 ? 3 : 2; }
// ESC [ params m, setting only what changes.
int onlyFg() { return 3 + 2; }
int onlyBg(int bg) { return 3 + bgLength(bg); }
int bothColours(int bg) { return 3 + 2 + 1 + bgLength(bg); }
// The first SGR on a terminal whose attributes are not known resets them (an empty first
// parameter, which stands for 0) and sets the background, the foreground staying the
// terminal's own until it is set too: ESC [ ; 4 0 m, or ESC [ ; 3 7 ; 4 0 m.
int resetThenBackground(int bg) { return 3 + 1 + bgLength(bg); }
int resetThenBoth(int bg) { return 3 + 1 + 2 + 1 + bgLength(bg); }

// How a terminal takes glyphs: its bytes, and where it is not UTF-8, the character sets they
// show right in.
struct Glyph {
    int bytes;
    bool inAscii;
    bool inDecGraphics;
};
Glyph glyphOf(uint32_t cp, bool utf8) {
    if (utf8) return {cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4, true, false};
    // DEC Special Graphics replaces bytes 0x5F to 0x7E; those below show alike in both sets.
    if (cp >= 0x20 && cp < 0x5F) return {1, true, true};
    if (decGraphicsByte(cp) >= 0) return {1, false, true};
    return {1, true, false};
}

// For pens whose costs so far are known, the cheapest way to have any one pen set: each
// known pen with the shortest SGR from it, and on a terminal without UTF-8 a designation of
// the other character set.
class PenChange {
public:
    PenChange(const Pens& from, long switchSet) : from_(from), switchSet_(switchSet) {
        for (auto& r : rowMin_) r.fill(unreachable);
        for (auto& c : colMin_) c.fill(unreachable);
        allMin_.fill(unreachable);
        for (int p = 0; p < penCount; ++p) {
            size_t set = (size_t)setOf(p), fg = (size_t)fgOf(p), bg = (size_t)bgOf(p);
            rowMin_[set][fg] = std::min(rowMin_[set][fg], from[(size_t)p]);
            colMin_[set][bg] = std::min(colMin_[set][bg], from[(size_t)p]);
            allMin_[set] = std::min(allMin_[set], from[(size_t)p]);
        }
    }
    long to(int fg, int bg, int set) const {
        return std::min(within(fg, bg, set), within(fg, bg, 1 - set) + switchSet_);
    }

private:
    long within(int fg, int bg, int set) const {
        size_t s = (size_t)set;
        long best = from_[(size_t)penOf(fg, bg, set)];
        best = std::min(best, rowMin_[s][(size_t)fg] + onlyBg(bg));
        best = std::min(best, colMin_[s][(size_t)bg] + onlyFg());
        best = std::min(best, allMin_[s] + bothColours(bg));
        return best;
    }

    const Pens& from_;
    long switchSet_;
    std::array<std::array<long, colourCount>, setCount> rowMin_;
    std::array<std::array<long, colourCount>, setCount> colMin_;
    std::array<long, setCount> allMin_;
};

// The moves and their costs are the renderer's own (cursor_moves.h): down by line feeds or
// CUD, up by reverse indexes (ESC M) or CUU, left by backspaces or CUB, right by CUF.
int verticalMove(int y0, int y1) {
    int dy = y1 - y0;
    if (dy == 0) return 0;
    return dy > 0 ? cheapestWay(Direction::down, dy).cost : cheapestWay(Direction::up, -dy).cost;
}

int horizontalMove(int x0, int x1) {
    if (x1 == x0) return 0;
    // CR, then CUF.
    int fromStart =
        moveCost(Move::carriageReturn, 1) + (x1 == 0 ? 0 : cheapestWay(Direction::right, x1).cost);
    if (x1 > x0) return std::min(cheapestWay(Direction::right, x1 - x0).cost, fromStart);
    return std::min(cheapestWay(Direction::left, x0 - x1).cost, fromStart);
}

// CUP, its defaults left out: ESC [ H, ESC [ row H, ESC [ ; col H, ESC [ row ; col H.
int absoluteMove(int x1, int y1) { return cursorPositionCost(x1, y1); }

// The cheapest VT100 cursor movement between two cells: CUP, or a vertical part and a
// horizontal one (which may start with a carriage return).
int cursorMove(int x0, int y0, int x1, int y1) {
    if (x0 == x1 && y0 == y1) return 0;
    return std::min(absoluteMove(x1, y1), verticalMove(y0, y1) + horizontalMove(x0, x1));
}

struct Position {
    int x;
    int y;
};
const Position unknownPlace = {-1, -1};
// Where the points of a search that are reached keep their pens: taken as each is first
// reached, and all given back for the next search. A picture of 200 x 60 has 12 000 cells,
// each a point in 17 ways, and a point's pens take 4.6 KB: only the few reached hold any.
class PenStore {
public:
    Pens& take() {
        if (used_ == pens_.size()) pens_.emplace_back();
        return pens_[used_++];
    }
    void giveAllBack() { used_ = 0; }

private:
    std::deque<Pens> pens_;  // where a taken one never moves
    size_t used_ = 0;
};

// The cheapest pens known at one point of the search; none until it is reached.
struct State {
    Pens* pens = nullptr;
    bool reached() const { return pens != nullptr; }
    void relax(PenStore& store, const Pens& from, long add) {
        if (!pens) {
            pens = &store.take();
            pens->fill(unreachable);
        }
        for (int p = 0; p < penCount; ++p)
            (*pens)[(size_t)p] = std::min((*pens)[(size_t)p], from[(size_t)p] + add);
    }
    long cheapest() const {
        return pens ? *std::min_element(pens->begin(), pens->end()) : unreachable;
    }
};

// One search over one picture to draw: the changed cells in reading order, each printed in
// the pen its colours need, or blanked by an erase to the end of its row (EL) that leaves the
// cursor where it was; unchanged cells printed again only to move the cursor over them.
class Search {
public:
    explicit Search(const ShownScreen& after)
        : after_(after),
          cols_(after.cols),
          rows_(after.rows),
          cells_(after.cols * after.rows),
          switchSet_(after.utf8 ? unreachable : designation) {
        glyph_.resize((size_t)cells_);
        glyphSets_.resize((size_t)cells_);
        linearPrefix_.assign((size_t)cells_ + 1, 0);
        for (int i = 0; i < cells_; ++i) {
            Glyph g = glyphOf(after.cells[(size_t)i].codePoint, after.utf8);
            glyph_[(size_t)i] = g.bytes;
            glyphSets_[(size_t)i] = {g.inAscii, g.inDecGraphics};
            linearPrefix_[(size_t)i + 1] = linearPrefix_[(size_t)i] + glyph_[(size_t)i];
        }
        // Going to a cell left of the target on its row, then printing the cells between
        // again: by CUP (absolute), or by a horizontal move (toTarget).
        absoluteThenReprint_.assign((size_t)cells_, unreachable);
        for (int y = 0; y < rows_; ++y) {
            for (int tx = 1; tx < cols_; ++tx) {
                int g = glyph_[(size_t)(y * cols_ + tx - 1)];
                long& a = absoluteThenReprint_[(size_t)(y * cols_ + tx)];
                a = std::min(absoluteThenReprint_[(size_t)(y * cols_ + tx - 1)],
                             (long)absoluteMove(tx - 1, y)) +
                    g;
            }
        }
        longestReprint_ = absoluteMove(cols_ - 1, rows_ - 1);
        onCell_.resize((size_t)cells_ + 1);
        waiting_.resize((size_t)rows_ + 1);
        row_.resize((size_t)cols_ * modeCount);
        nextInRow_.resize((size_t)16 * (cols_ + 1));
    }

    // The fewest bytes from `before`, the cursor on `start` and the pens at their costs.
    long run(const std::vector<ShownCell>& before, Position start, const Pens& initial) {
        before_ = &before;
        nextChanged_.assign((size_t)cells_ + 1, cells_);
        for (int i = cells_ - 1; i >= 0; --i)
            nextChanged_[(size_t)i] = changedUnder(0, i) ? i : nextChanged_[(size_t)i + 1];
        store_.giveAllBack();
        for (State& s : onCell_) s.pens = nullptr;
        for (State& s : waiting_) s.pens = nullptr;
        best_ = unreachable;

        // From the cursor where the previous frame left it, to the first changed cell.
        int first = nextChanged_[0];
        int startCell = start.y * cols_ + start.x;
        long m = moveCost(start, start.x >= 0 && startCell <= first ? startCell : -1, first);
        if (first == cells_)
            best_ = std::min(best_, *std::min_element(initial.begin(), initial.end()) + m);
        else
            onCell_[(size_t)first].relax(store_, initial, m);

        for (int y = 0; y < rows_; ++y) {
            int rowStart = y * cols_;
            for (int b = 0; b < 16; ++b) {
                int* next = &nextInRow_[(size_t)b * (cols_ + 1)];
                next[cols_] = cols_;
                for (int x = cols_ - 1; x >= 0; --x)
                    next[x] = changedUnder(b + 1, rowStart + x) ? x : next[x + 1];
            }
            for (State& s : row_) s.pens = nullptr;
            if (y > 0) fromWaitingAtRowStart(y);
            for (int x = 0; x < cols_; ++x) {
                int j = rowStart + x;
                State* modes[modeCount];
                modes[0] = &onCell_[(size_t)j];
                for (int mode = 1; mode < modeCount; ++mode)
                    modes[mode] = &row_[(size_t)x * modeCount + mode];
                eraseToEndOfRow(modes, j);
                for (int mode = 0; mode < modeCount; ++mode) {
                    const State& here = *modes[mode];
                    if (!here.reached()) continue;
                    if (changedUnder(mode, j)) {
                        printCell(PenChange(*here.pens, switchSet_), j, mode);
                        continue;
                    }
                    int target = nextUnder(mode, j);
                    long cost = moveCost(Position{x, y}, j, target);
                    if (target == cells_)
                        best_ = std::min(best_, here.cheapest() + cost);
                    else
                        stateAt(target, mode, rowStart).relax(store_, *here.pens, cost);
                }
            }
        }
        // The last cell printed: the cursor waits on it to wrap.
        best_ = std::min(best_, waiting_[(size_t)rows_].cheapest() +
                                    moveCost(Position{cols_ - 1, rows_ - 1}, -1, cells_));
        return best_;
    }

private:
    // Mode 0: the cells as the terminal showed them; mode b + 1: from the cursor to the end
    // of the row blanked in background b by an erase.
    static const int modeCount = 17;

    bool changedUnder(int mode, int j) const {
        const ShownCell& a = after_.cells[(size_t)j];
        if (mode == 0) return cellChanged((*before_)[(size_t)j], a);
        return !(isBlank(a) && a.bg == mode - 1);
    }

    // The next cell at or after j to draw: an erase holds to the end of its row only.
    int nextUnder(int mode, int j) const {
        if (mode == 0) return nextChanged_[(size_t)j];
        int rowStart = j - j % cols_;
        int x = nextInRow_[(size_t)(mode - 1) * (cols_ + 1) + j % cols_];
        return x < cols_ ? rowStart + x : nextChanged_[(size_t)(rowStart + cols_)];
    }

    // The point of cell `target` in a mode; past the end of the erase's row, mode 0.
    State& stateAt(int target, int mode, int rowStart) {
        if (mode != 0 && target < rowStart + cols_)
            return row_[(size_t)(target - rowStart) * modeCount + mode];
        return onCell_[(size_t)target];
    }

    void printCell(const PenChange& from, int j, int mode) {
        const ShownCell& a = after_.cells[(size_t)j];
        int x = j % cols_;
        bool lastColumn = x + 1 == cols_;
        State& next = lastColumn ? waiting_[(size_t)(j + 1) / cols_]
                                 : (mode == 0 ? onCell_[(size_t)j + 1]
                                              : row_[(size_t)(x + 1) * modeCount + mode]);
        Pens printed;
        printed.fill(unreachable);
        // A blank shows no foreground: the terminal's own will do.
        int fgFirst = isBlank(a) ? 0 : a.fg, fgLast = isBlank(a) ? ownColour : a.fg;
        int bg = colourIndex(a.bg);
        for (int set = 0; set < setCount; ++set) {
            if (!glyphSets_[(size_t)j][(size_t)set]) continue;
            for (int fg = fgFirst; fg <= fgLast; ++fg)
                printed[(size_t)penOf(fg, bg, set)] = from.to(fg, bg, set) + glyph_[(size_t)j];
        }
        next.relax(store_, printed, 0);
    }

    // After the last cell of the row above was printed: the next glyph goes to this row's
    // first cell; a move starts from the last cell above.
    void fromWaitingAtRowStart(int y) {
        const State& waiting = waiting_[(size_t)y];
        if (!waiting.reached()) return;
        int j = y * cols_;
        if (changedUnder(0, j)) {
            printCell(PenChange(*waiting.pens, switchSet_), j, 0);
            return;
        }
        int target = nextChanged_[(size_t)j];
        long cost = moveCost(Position{cols_ - 1, y - 1}, j, target);
        if (target == cells_)
            best_ = std::min(best_, waiting.cheapest() + cost);
        else
            onCell_[(size_t)target].relax(store_, *waiting.pens, cost);
    }

    // ESC [ K in the background of the cell under the cursor, a blank: the cells from it to
    // the end of the row blank in that background. (On a cell that is not to be blank, the
    // glyph printed first and the erase after it cost the same.)
    void eraseToEndOfRow(State* const* modes, int j) {
        const ShownCell& a = after_.cells[(size_t)j];
        if (!isBlank(a)) return;
        Pens any;
        bool reached = false;
        for (int mode = 0; mode < modeCount; ++mode) {
            if (!modes[mode]->reached()) continue;
            if (!reached) any.fill(unreachable);
            reached = true;
            for (int p = 0; p < penCount; ++p)
                any[(size_t)p] = std::min(any[(size_t)p], (*modes[mode]->pens)[(size_t)p]);
        }
        if (!reached) return;
        PenChange from(any, switchSet_);
        Pens erased;
        erased.fill(unreachable);
        for (int set = 0; set < setCount; ++set)
            for (int fg = 0; fg < colourCount; ++fg)
                erased[(size_t)penOf(fg, a.bg, set)] = from.to(fg, a.bg, set) + 3;
        modes[a.bg + 1]->relax(store_, erased, 0);
    }

    // From the cursor at `from` to cell `target` (cells_: to the cursor's place at the end
    // of the frame); printing again up to 7 of the unchanged cells from cell `reprintFrom` on
    // where that takes the cursor closer (a move never costs more than 8 bytes). From a
    // cursor whose place is not known (unknownPlace), only an absolute move will do.
    long moveCost(Position from, int reprintFrom, int target) const {
        Position to = target == cells_ ? Position{std::min(after_.cursorX, cols_ - 1),
                                                  std::min(after_.cursorY, rows_ - 1)}
                                       : Position{target % cols_, target / cols_};
        if (from.x < 0) return absoluteMove(to.x, to.y);
        int toCell = to.y * cols_ + to.x;
        long best = toTarget(from, to);
        if (reprintFrom < 0) return best;
        int limit = target == cells_ ? cells_ : target;
        for (int r = 1; r <= 7 && reprintFrom + r <= limit; ++r) {
            int q = reprintFrom + r;
            long printed = linearPrefix_[(size_t)q] - linearPrefix_[(size_t)reprintFrom];
            bool wraps = q % cols_ == 0;
            // Printed up to the cell to draw, the cursor is there, or waits to wrap there.
            if (q == toCell && (!wraps || target != cells_)) return std::min(best, printed);
            Position at =
                wraps ? Position{cols_ - 1, q / cols_ - 1} : Position{q % cols_, q / cols_};
            best = std::min(best, printed + toTarget(at, to));
        }
        return best;
    }

    // Directly, or to a cell left of the target on its row and printing the cells between:
    // after a relative move, no more of them than the dearest absolute move costs, since each
    // is a byte at least and that move goes straight to the target.
    long toTarget(Position from, Position to) const {
        long best = cursorMove(from.x, from.y, to.x, to.y);
        size_t t = (size_t)(to.y * cols_ + to.x);
        best = std::min(best, absoluteThenReprint_[t]);
        long vertical = verticalMove(from.y, to.y);
        long printed = 0;
        for (int k = to.x - 1; k >= 0 && k >= to.x - longestReprint_; --k) {
            printed += glyph_[t - (size_t)(to.x - k)];
            best = std::min(best, vertical + horizontalMove(from.x, k) + printed);
        }
        return best;
    }

    const ShownScreen& after_;
    int cols_;
    int rows_;
    int cells_;
    long switchSet_;  // a designation of the other character set; unreachable with UTF-8
    std::vector<int> glyph_;
    std::vector<std::array<bool, setCount>> glyphSets_;  // the sets each glyph shows right in
    std::vector<long> linearPrefix_;
    std::vector<long> absoluteThenReprint_;
    int longestReprint_ = 0;
    const std::vector<ShownCell>* before_ = nullptr;
    std::vector<int> nextChanged_;
    std::vector<int> nextInRow_;  // [background][column] of the row being searched
    std::vector<State> onCell_;   // [cell]: mode 0, the cursor on the cell
    std::vector<State> waiting_;  // [row]: the row above printed to its end, the cursor waiting
    std::vector<State> row_;      // [column][mode] of the row being searched
    PenStore store_;
    long best_ = unreachable;
};

}  // namespace

bool cellChanged(const ShownCell& before, const ShownCell& after) {
    if (before.codePoint != after.codePoint || before.bg != after.bg) return true;
    return !isBlank(after) && before.fg != after.fg;
}

namespace {

// The sets a terminal may use: without UTF-8 both, with UTF-8 ASCII alone.
int setsOf(const ShownScreen& s) { return s.utf8 ? 1 : setCount; }

// The pens at their costs when the terminal holds the pen (fg, bg) in the character set
// `set` (-1: not known, so either may be held): nothing for it, the shortest SGR or
// designation for any other.
Pens pensFrom(int fg, int bg, int set, const ShownScreen& s) {
    Pens held;
    held.fill(unreachable);
    for (int k = 0; k < setsOf(s); ++k)
        if (set < 0 || set == k) held[(size_t)penOf(colourIndex(fg), colourIndex(bg), k)] = 0;
    PenChange change(held, s.utf8 ? unreachable : designation);
    Pens all;
    all.fill(unreachable);
    for (int p = 0; p < penCount; ++p)
        if (setOf(p) < setsOf(s) && bgOf(p) < 16)
            all[(size_t)p] = change.to(fgOf(p), bgOf(p), setOf(p));
    for (int p = 0; p < penCount; ++p) all[(size_t)p] = std::min(all[(size_t)p], held[(size_t)p]);
    return all;
}

// The pens on a terminal whose attributes are not known: each after a reset, which leaves the
// foreground the terminal's own unless it sets that too. Which character set it holds is not
// known either; counting either as held keeps the bound below every renderer, at the cost of
// up to one designation of slack.
Pens pensAfterReset(const ShownScreen& s) {
    Pens all;
    all.fill(unreachable);
    for (int set = 0; set < setsOf(s); ++set)
        for (int bg = 0; bg < 16; ++bg) {
            all[(size_t)penOf(ownColour, bg, set)] = resetThenBackground(bg);
            for (int fg = 0; fg < 16; ++fg) all[(size_t)penOf(fg, bg, set)] = resetThenBoth(bg);
        }
    return all;
}

// Nothing the terminal shows can be kept: every cell differs from this.
const ShownCell unknownCell = {0xFFFFFFFFu, -2, -2};

}  // namespace

long frameLowerBound(const ShownScreen& before, const ShownScreen& after) {
    Search search(after);
    const bool known = before.known;
    const std::vector<ShownCell> unknownCells(after.cells.size(), unknownCell);
    const std::vector<ShownCell>& shown = known ? before.cells : unknownCells;
    const Position start = known ? Position{std::min(before.cursorX, before.cols - 1),
                                            std::min(before.cursorY, before.rows - 1)}
                                 : unknownPlace;
    const Pens initial = known ? pensFrom(before.penFg, before.penBg, before.characterSet, after)
                               : pensAfterReset(after);
    long best = search.run(shown, start, initial);

    // Or the whole screen erased first, in a background that some blank of the new screen
    // has, and drawn from there: ESC [ 2 J from anywhere, the cursor staying; or ESC [ J from
    // the top-left cell, a byte shorter. The SGR before it sets that background.
    bool tried[16] = {};
    for (const ShownCell& c : after.cells) {
        if (!isBlank(c) || c.bg < 0 || tried[c.bg]) continue;
        tried[c.bg] = true;
        std::vector<ShownCell> erased(after.cells.size(), ShownCell{' ', 7, c.bg});
        Pens inBackground;
        for (int p = 0; p < penCount; ++p)
            inBackground[(size_t)p] = bgOf(p) == c.bg ? initial[(size_t)p] : unreachable;
        best = std::min(best, 4 + search.run(erased, start, inBackground));
        long home = known ? cursorMove(start.x, start.y, 0, 0) : absoluteMove(0, 0);
        best = std::min(best, home + 3 + search.run(erased, Position{0, 0}, inBackground));
    }
    if (after.handedBack)
        best += 3 + (after.utf8 ? 0 : designation) + 6;  // ESC [ m, ESC ( B, ESC [ ? 2 5 h
    else if (!known || before.cursorVisible != after.cursorVisible)
        best += 6;  // ESC [ ? 2 5 h or l
    return best;
}
