#include "renderer/row_plan.h"

#include <stdint.h>

#include <algorithm>

namespace console_host {

namespace {

// The first of the row's cells whose bytes differ, two cells at a time; cols when none.
int firstDifference(const Cell* a, const Cell* b, int cols) {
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
int lastDifference(const Cell* a, const Cell* b, int from, int to) {
    int x = to;
    for (; x - 1 >= from; x -= 2) {
        uint64_t u, v;
        memcpy(&u, a + x - 1, sizeof u);
        memcpy(&v, b + x - 1, sizeof v);
        if (u != v) return sameBytes(a[x], b[x]) ? x - 1 : x;
    }
    return x >= from && !sameBytes(a[x], b[x]) ? x : from - 1;
}

// Two cells as one 8-byte word, as the row's bytes hold them.
uint64_t pairOf(Cell c) {
    const Cell two[2] = {c, c};
    uint64_t word;
    memcpy(&word, two, sizeof word);
    return word;
}

// Whether two cells at once show alike, by a test that holds where both wanted cells are
// spaces (a space's foreground shows nothing): the terminal shows spaces there too, known
// ones, in the same background.
bool pairShowsAsSpaces(const Cell* have, const Cell* want) {
    const uint64_t characters = pairOf(Cell{0xFF, 0xFF, 0});  // the byte, and the reserved one
    const uint64_t backgrounds = pairOf(Cell{0, 0, 0xF0});
    const uint64_t spaces = pairOf(Cell{' ', 0, 0});
    uint64_t h, w;
    memcpy(&h, have, sizeof h);
    memcpy(&w, want, sizeof w);
    return (w & characters) == spaces && ((h ^ w) & (characters | backgrounds)) == 0;
}

// Where the row's tail of blanks in the background of its last cell begins.
int blankTail(const Cell* want, int cols) {
    int tail = cols;
    int background = backgroundOf(want[cols - 1]);
    while (tail > 0 && isBlank(want[tail - 1]) && backgroundOf(want[tail - 1]) == background)
        --tail;
    return tail;
}

}  // namespace

RowPlan planRow(const Cell* want, const Cell* have, int cols, bool backColourErase) {
    RowPlan plan{firstDifference(want, have, cols), cols - 1, -1};
    plan.last = lastDifference(want, have, plan.first, plan.last);
    // Cells whose bytes differ but which show alike need no drawing at the end of the run:
    // spaces of another foreground, which a row cleared in another colour has, two at a time.
    while (plan.last >= plan.first) {
        if (plan.last - 1 >= plan.first &&
            pairShowsAsSpaces(have + plan.last - 1, want + plan.last - 1))
            plan.last -= 2;
        else if (showsAs(have[plan.last], want[plan.last]))
            --plan.last;
        else
            break;
    }
    // An erase draws blanks to the end of the row: none where the row ends in something else.
    if (!backColourErase || plan.last < plan.first || !isBlank(want[cols - 1])) return plan;
    // The start of the tail of blanks, which an erase can draw at once; worked out only where
    // an erase may pay.
    int tail = -1;
    int printed = -1;  // the last cell before x that is printed
    for (int x = plan.first; x <= plan.last; ++x) {
        if (showsAs(have[x], want[x])) continue;
        if (!isBlank(want[x])) {
            printed = x;
            continue;
        }
        // The erase costs 3 bytes and, unlike printing, keeps clear of the last column: up to 3
        // cells from the cursor's place, printing them costs no more. The erase would start
        // after the last cell printed at the earliest, and at every later x further on.
        int earliest = printed >= 0 ? printed + 1 : x;
        bool erasePays = plan.last - earliest + 1 > 3 || plan.last == cols - 1;
        if (!erasePays) break;
        if (tail < 0) tail = blankTail(want, cols);
        if (x < tail) {
            printed = x;
            continue;
        }
        // Where the cursor stands once that cell is printed, if it is in the tail already: the
        // blanks from there to x show as wanted, and the erase keeps them so with no move.
        int from = printed >= 0 && printed + 1 >= tail ? printed + 1 : x;
        if (plan.last - from + 1 <= 3 && plan.last != cols - 1) break;
        plan.eraseFrom = from;
        break;
    }
    return plan;
}

Blanks mostBlankBackground(const Cell* first, size_t stride, int cols, int rows) {
    // The blanks of each look: a space or character 0, in each attribute's colours.
    int count[2][256] = {};
    auto tally = [&](const Cell& c, int times) {
        if (isBlank(c)) count[c.ch == 0][c.attr & 0xFF] += times;
    };
    for (int y = 0; y < rows; ++y) {
        const Cell* row = first + (size_t)y * stride;
        // A row is mostly runs of one cell: two cells at a time, each pair that is the one
        // before again counted with it.
        int x = 0;
        for (; x + 2 <= cols;) {
            int end = x + 2;
            while (end + 2 <= cols && memcmp(row + end, row + x, 2 * sizeof(Cell)) == 0) end += 2;
            tally(row[x], (end - x) / 2);
            tally(row[x + 1], (end - x) / 2);
            x = end;
        }
        if (x < cols) tally(row[x], 1);
    }
    Blanks most = {0, 0, {' ', 0, startAttribute}};
    int inBackground[16] = {};
    for (int zero = 0; zero < 2; ++zero)
        for (int attr = 0; attr < 256; ++attr) inBackground[attr >> 4] += count[zero][attr];
    most.background = (int)(std::max_element(inBackground, inBackground + 16) - inBackground);
    most.count = inBackground[most.background];
    most.blank.attr = (uint16_t)(most.background << 4 | (startAttribute & 0x0F));
    int commonest = 0;
    for (int zero = 0; zero < 2; ++zero)
        for (int fg = 0; fg < 16; ++fg) {
            int attr = most.background << 4 | fg;
            if (count[zero][attr] <= commonest) continue;
            commonest = count[zero][attr];
            most.blank = Cell{(uint8_t)(zero ? 0 : ' '), 0, (uint16_t)attr};
        }
    return most;
}

}  // namespace console_host
