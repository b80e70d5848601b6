/*
 * Finds the clock value whose field suits the tests, turns the walk to the gold into tmux key
 * names, and records the cells that placed texts cover.
 */
#include "gold_walk.h"

#include "frozen_clock.h"
#include "walks.h"

time_t goldWalkClock() {
    // Being static, the search runs once per process and later calls reuse its result.
    static const auto clock = findClock(
        [](const Placements& f) {
            return allApart(f) && f.gold != startCell && !underStatusText(f.gold) &&
                   walkIsClear(f, startCell, f.gold, {f.gold}) &&
                   walkLength(startCell, f.gold) <= 30;
        },
        searchFrom, searchSpan);
    return clock.value();
}

std::vector<std::string> tmuxKeyNames(Cell from, Cell to) {
    std::vector<std::string> names;
    Cell at = from;
    for (Cell next : walkPath(from, to)) {
        // Each step is named by comparing it with the cell before it. A step with neither x
        // changed nor y grown is named Up.
        names.push_back(next.x > at.x   ? "Right"
                        : next.x < at.x ? "Left"
                        : next.y > at.y ? "Down"
                                        : "Up");
        at = next;
    }
    return names;
}

void Cells::add(const std::vector<PlacedText>& texts) {
    for (const PlacedText& t : texts)
        for (int i = 0; i < (int)t.text.size(); ++i) add(Cell{t.at.x + i, t.at.y});
}
