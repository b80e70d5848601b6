#include "key_script.h"

#include <stdlib.h>

#include "terminal_keys.h"

namespace {

using keys::down;
using keys::enter;
using keys::escape;
using keys::left;
using keys::right;
using keys::up;
// Not a key the game handles (its upper case letters H, K, M and P move the player).
const std::string unhandled = "x";

// The player starts on column 5, row 10.
const ::Cell start = {5, 10};

bool holdsDot(const Placements& p, ::Cell c) {
    for (const ::Cell& d : p.dots)
        if (d == c) return true;
    return false;
}

bool holdsItem(const Placements& p, ::Cell c) { return holdsDot(p, c) || p.gold == c; }

// The walk to the gold: along row 10, then along the gold's column. Empty when the field does
// not suit the benchmark: a dot on the way, items where the first moves go, or a walk across
// the status texts (rows 1 and 2) or the Enter listing (rows 4 to 9, columns 1 to 16), whose
// cells the moves would change too.
std::vector<std::string> walkTo(const Placements& p) {
    const ::Cell firstMoves[] = {start, {6, 10}, {5, 9}};
    for (const ::Cell& c : firstMoves)
        if (holdsItem(p, c)) return {};
    ::Cell g = p.gold;
    if (g.y < 3 || (g.x <= 16 && g.y < 10)) return {};
    int steps = abs(g.x - start.x) + abs(g.y - start.y);
    if (steps < 4 || steps > 20) return {};
    std::vector<std::string> keys;
    ::Cell at = start;
    while (at != g) {
        if (at.x != g.x) {
            keys.push_back(at.x < g.x ? right : left);
            at.x += at.x < g.x ? 1 : -1;
        } else {
            keys.push_back(at.y < g.y ? down : up);
            at.y += at.y < g.y ? 1 : -1;
        }
        if (at != g && holdsItem(p, at)) return {};
    }
    return keys;
}

}  // namespace

const char* nameOf(FrameKind kind) {
    switch (kind) {
    case FrameKind::firstScreen:
        return "first screen";
    case FrameKind::right:
        return "move right";
    case FrameKind::left:
        return "move left";
    case FrameKind::up:
        return "move up";
    case FrameKind::down:
        return "move down";
    case FrameKind::nothing:
        return "unhandled key";
    case FrameKind::listing:
        return "Enter listing";
    case FrameKind::walk:
        return "walk move";
    case FrameKind::burst:
        return "gold burst";
    case FrameKind::clear:
        return "clear after prompt";
    case FrameKind::exit:
        return "Escape (exit)";
    }
    return "?";
}

std::vector<ScriptKey> fieldFreeKeys() {
    return {{FrameKind::right, right}, {FrameKind::left, left},         {FrameKind::up, up},
            {FrameKind::down, down},   {FrameKind::nothing, unhandled}, {FrameKind::listing, enter},
            {FrameKind::exit, escape}};
}

std::optional<KeyScript> benchmarkScript(time_t from, long span) {
    std::vector<std::string> walk;
    std::optional<time_t> clock =
        findClock([&](const Placements& p) { return !(walk = walkTo(p)).empty(); }, from, span);
    if (!clock) return std::nullopt;
    KeyScript script{*clock, placementsAt(*clock), {}};
    walk = walkTo(script.field);
    std::vector<ScriptKey> keys = fieldFreeKeys();
    keys.pop_back();
    for (size_t i = 0; i < walk.size(); ++i)
        keys.push_back({i + 1 < walk.size() ? FrameKind::walk : FrameKind::burst, walk[i]});
    keys.push_back({FrameKind::clear, unhandled});
    keys.push_back({FrameKind::exit, escape});
    script.keys = keys;
    return script;
}
