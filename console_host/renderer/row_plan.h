// What a frame has to draw, worked out from the cells the terminal shows and the cells the view
// holds, before any byte is written: which cells of a row differ, where an erase to the end of
// the row takes over from printing, and the background a cleared screen is best erased in.
// No system calls.
#ifndef DOTGOLD_CONSOLE_HOST_ROW_PLAN_H
#define DOTGOLD_CONSOLE_HOST_ROW_PLAN_H

#include <string.h>

#include "windows_console/screen_buffer.h"

namespace console_host {

inline int foregroundOf(const Cell& c) { return c.attr & 0x0F; }
inline int backgroundOf(const Cell& c) { return (c.attr >> 4) & 0x0F; }
// Character 0 shows as a space, as it does on the console.
inline bool isBlank(const Cell& c) { return c.ch == ' ' || c.ch == 0; }

// A cell of what the terminal shows that holds something not known (before the first frame
// on a terminal without back-colour erase): only printing it makes it known. No cell of the
// buffer has the reserved byte set.
const Cell unknownCell = {0, 1, 0};
inline bool isKnown(const Cell& c) { return c.reserved == 0; }
inline bool sameBytes(const Cell& a, const Cell& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Whether the terminal, showing `shown`, already shows `want`: attribute bits above the
// colours show nothing, and neither does the foreground of a blank.
inline bool showsAs(const Cell& shown, const Cell& want) {
    if (!isKnown(shown)) return false;
    if (isBlank(want)) return isBlank(shown) && backgroundOf(want) == backgroundOf(shown);
    return want.ch == shown.ch && ((want.attr ^ shown.attr) & 0xFF) == 0;
}

// One row's drawing: the cells from `first` to `last` that the terminal does not already show
// as wanted are printed, up to `eraseFrom`, where one erase to the end of the row in the
// background of the row's last cell draws the rest. Nothing to draw when last < first.
struct RowPlan {
    int first;
    int last;
    int eraseFrom;  // -1: no erase
};

// The plan of a row of cols cells: `want` as the view holds it, `have` as the terminal shows
// it; erases only with back-colour erase (an erase leaves the terminal's own background
// otherwise).
RowPlan planRow(const Cell* want, const Cell* have, int cols, bool backColourErase);

// The background most of a picture's blanks have, how many have it, and the commonest blank of
// that background: the cell a screen cleared in it is taken to hold everywhere, so that the
// picture's rows of blanks are most often just those bytes. The picture is `rows` rows of `cols`
// cells, each `stride` cells on from the one before.
struct Blanks {
    int background;
    int count;
    Cell blank;
};
Blanks mostBlankBackground(const Cell* first, size_t stride, int cols, int rows);

}  // namespace console_host

#endif
