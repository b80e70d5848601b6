// The keys the benchmark types, and the clock that makes the game's field fit them: every kind
// of frame once (the four moves, a key that changes nothing, the Enter listing), then a walk
// onto the gold that passes no dot, the gold burst, the key that ends its prompt, and Escape.
#ifndef DOTGOLD_BENCH_KEY_SCRIPT_H
#define DOTGOLD_BENCH_KEY_SCRIPT_H

#include <time.h>

#include <optional>
#include <string>
#include <vector>

#include "placements.h"

// What a frame shows, for the table.
enum class FrameKind {
    firstScreen,
    right,
    left,
    up,
    down,
    nothing,
    listing,
    walk,
    burst,
    clear,
    exit
};

const char* nameOf(FrameKind kind);
bool isMove(FrameKind kind);

struct ScriptKey {
    FrameKind kind;     // of the frame that answers the key
    std::string bytes;  // what the terminal sends for it
};

struct KeyScript {
    time_t clock;
    Placements field;
    std::vector<ScriptKey> keys;  // the last one is Escape
};

// The first clock value from `from` on, within `span` seconds, whose field takes the script.
std::optional<KeyScript> benchmarkScript(time_t from, long span);

// A short script for any field: the four moves, a key that changes nothing, Enter, Escape.
std::vector<ScriptKey> fieldFreeKeys();

#endif
