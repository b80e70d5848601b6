// The game the terminal tests play: a field whose gold lies on a clear walk from the start cell,
// so that the walk picks up the gold and nothing else; and what the screen holds on the way.
#ifndef DOTGOLD_TERMINALS_GOLD_WALK_H
#define DOTGOLD_TERMINALS_GOLD_WALK_H

#include <time.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "placements.h"
#include "status_texts.h"

// The first clock value whose field has that walk, apart from the status texts, no longer than
// 30 steps.
time_t goldWalkClock();

// The status texts once the gold is picked up.
const Progress goldOnly{0, true, 500};

// The walk's keys as tmux names them ("Right", "Down", ...).
std::vector<std::string> tmuxKeyNames(Cell from, Cell to);

// Cells with something drawn on them, which a check of the field's empty cells leaves out.
class Cells {
public:
    void add(Cell c) { cells_.insert({c.x, c.y}); }
    void add(const std::vector<PlacedText>& texts);
    bool has(Cell c) const { return cells_.count({c.x, c.y}) != 0; }

private:
    std::set<std::pair<int, int>> cells_;
};

// Where the cursor waits after a pass of the game: the player is printed with a newline after
// it, which leaves the cursor at column 1 of the next row.
inline Cell cursorAfterPass(Cell player) { return Cell{1, player.y + 1}; }

// What the first screen holds: the status texts, the dots and the gold, the player on the start
// cell and the cursor below it.
inline Cells drawnOnTheFirstScreen(const Placements& field) {
    Cells drawn;
    drawn.add(statusTexts(atStart));
    for (Cell dot : field.dots) drawn.add(dot);
    drawn.add(field.gold);
    drawn.add(startCell);
    drawn.add(cursorAfterPass(startCell));
    return drawn;
}

// What the screen holds once the key after the burst has cleared it: the status texts, the player
// on the gold's cell, and the cursor below it.
inline Cells drawnAfterTheClear(Cell gold) {
    Cells drawn;
    drawn.add(statusTexts(goldOnly));
    drawn.add(gold);
    drawn.add(cursorAfterPass(gold));
    return drawn;
}

#endif
