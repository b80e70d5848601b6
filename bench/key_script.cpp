#include "key_script.h"

#include "terminal_keys.h"
#include "walks.h"

namespace {

// Not a key the game handles (its upper case letters H, K, M and P move the player).
const std::string unhandled = "x";

// The walk to the gold: along row 10, then along the gold's column. Empty when the field does
// not suit the benchmark: a dot on the way, items where the first moves go, or a walk across
// the status texts (rows 1 and 2) or the Enter listing (rows 4 to 9, columns 1 to 16), whose
// cells the moves would change too.
std::vector<std::string> walkTo(const Placements& p) {
    const Cell firstMoves[] = {
        startCell, {startCell.x + 1, startCell.y}, {startCell.x, startCell.y - 1}};
    for (const Cell& c : firstMoves)
        if (itemsAt(p, c) > 0) return {};
    const Cell g = p.gold;
    if (g.y < 3 || (g.x <= 16 && g.y < startCell.y)) return {};
    int steps = walkLength(startCell, g);
    if (steps < 4 || steps > 20 || !walkIsClear(p, startCell, g, {g})) return {};
    return walkKeys(startCell, g);
}

}  // namespace

const char* nameOf(FrameKind kind) {
    switch (kind) {
    case FrameKind::firstScreen: return "first screen";
    case FrameKind::right: return "move right";
    case FrameKind::left: return "move left";
    case FrameKind::up: return "move up";
    case FrameKind::down: return "move down";
    case FrameKind::nothing: return "unhandled key";
    case FrameKind::listing: return "Enter listing";
    case FrameKind::walk: return "walk move";
    case FrameKind::burst: return "gold burst";
    case FrameKind::clear: return "clear after prompt";
    case FrameKind::exit: return "Escape (exit)";
    }
    return "?";
}

bool isMove(FrameKind kind) {
    return kind == FrameKind::right || kind == FrameKind::left || kind == FrameKind::up ||
           kind == FrameKind::down || kind == FrameKind::walk;
}

std::vector<ScriptKey> fieldFreeKeys() {
    return {{FrameKind::right, keys::right}, {FrameKind::left, keys::left},
            {FrameKind::up, keys::up},       {FrameKind::down, keys::down},
            {FrameKind::nothing, unhandled}, {FrameKind::listing, keys::enter},
            {FrameKind::exit, keys::escape}};
}

std::optional<KeyScript> benchmarkScript(time_t from, long span) {
    std::optional<time_t> clock =
        findClock([](const Placements& p) { return !walkTo(p).empty(); }, from, span);
    if (!clock) return std::nullopt;
    KeyScript script{*clock, placementsAt(*clock), {}};
    std::vector<std::string> walk = walkTo(script.field);
    script.keys = fieldFreeKeys();
    script.keys.pop_back();
    for (size_t i = 0; i < walk.size(); ++i)
        script.keys.push_back({i + 1 < walk.size() ? FrameKind::walk : FrameKind::burst, walk[i]});
    script.keys.push_back({FrameKind::clear, unhandled});
    script.keys.push_back({FrameKind::exit, keys::escape});
    return script;
}
