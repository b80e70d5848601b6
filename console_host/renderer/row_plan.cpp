#include "renderer/row_plan.h"

#include <stdint.h>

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
    // Cells whose bytes differ but which show alike need no drawing at the end of the run.
    for (;;) {
        plan.last = lastDifference(want, have, plan.first, plan.last);
        if (plan.last < plan.first || !showsAs(have[plan.last], want[plan.last])) break;
        --plan.last;
    }
    if (!backColourErase) return plan;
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
        if (tail < 0) tail = blankTail(want, cols);
        if (x < tail) {
            printed = x;
            continue;
        }
        // Where the cursor stands once that cell is printed, if it is in the tail already: the
        // blanks from there to x show as wanted, and the erase keeps them so with no move.
        int from = printed >= 0 && printed + 1 >= tail ? printed + 1 : x;
        // The erase costs 3 bytes and, unlike printing, keeps clear of the last column: up to 3
        // cells from the cursor's place, printing them costs no more.
        if (plan.last - from + 1 <= 3 && plan.last != cols - 1) break;
        plan.eraseFrom = from;
        break;
    }
    return plan;
}

}  // namespace console_host
