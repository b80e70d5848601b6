#include "placements.h"

#include <stdlib.h>

#include <sstream>

#include "c_library_rand.h"

namespace {

// This machine's C library, as the native game calls it.
class ThisMachineRand {
public:
    void seed(unsigned s) { srand(s); }
    int next() { return rand(); }
};

// The same calls, in the same order, as the game's set-up: the generator seeded with the
// clock, then column and row of each dot, then of the gold.
template <class Rand>
Placements drawn(time_t t) {
    Rand generator;
    generator.seed((unsigned)t);
    Placements p;
    for (Cell& dot : p.dots) {
        dot.x = generator.next() % fieldCols + 1;
        dot.y = generator.next() % fieldRows + 1;
    }
    p.gold.x = generator.next() % fieldCols + 1;
    p.gold.y = generator.next() % fieldRows + 1;
    return p;
}

}  // namespace

Placements placementsAt(time_t t, CLibrary library) {
    switch (library) {
    case CLibrary::msvcrt: return drawn<MsvcrtRand>(t);
    case CLibrary::emscripten: return drawn<EmscriptenRand>(t);
    case CLibrary::thisMachine: break;
    }
    return drawn<ThisMachineRand>(t);
}

std::optional<time_t> findClock(const Wanted& want, time_t from, long count, CLibrary library) {
    return findClock(want, from, count, [library](time_t t) { return placementsAt(t, library); });
}

std::optional<time_t> findClock(const Wanted& want, time_t from, long count, const FieldAt& field) {
    for (long i = 0; i < count; ++i)
        if (want(field(from + i))) return from + i;
    return std::nullopt;
}

std::string describe(const Placements& p) {
    std::ostringstream s;
    for (int i = 0; i < 3; ++i)
        s << "dot " << i + 1 << " (" << p.dots[i].x << "," << p.dots[i].y << ") ";
    s << "gold (" << p.gold.x << "," << p.gold.y << ")";
    return s.str();
}
