// Which programs the benchmark runs at the real clock, and the second it starts them in.
#include <gtest/gtest.h>

#include "frozen_clock.h"
#include "game_launch.h"
#include "proc_files.h"
#include "program_interpreter.h"
#include "real_clock.h"

namespace {

struct ProgramCase {
    const char* what;
    std::string path;
    size_t keep;  // the file's first bytes only, when not npos
    std::optional<bool> names;
};

TEST(ProgramInterpreter, ReadFromTheProgramHeaders) {
    const size_t whole = std::string::npos;
    const ProgramCase cases[] = {
        {"the game, dynamically linked", builtGame, whole, true},
        {"the trivial program, linked as the game is", TRIVIAL_PROGRAM, whole, true},
        {"the trivial program, -static-pie", TRIVIAL_STATIC_PROGRAM, whole, false},
        // The ELF header alone: it points at program headers that are not there.
        {"the header of the static program", TRIVIAL_STATIC_PROGRAM, 64, std::nullopt},
        {"the header of the dynamic one", TRIVIAL_PROGRAM, 64, std::nullopt},
        {"not an ELF file", NOT_A_PROGRAM, whole, std::nullopt},
        {"an empty file", "/dev/null", whole, std::nullopt},
    };
    for (const ProgramCase& c : cases) {
        std::string file = readFile(c.path);
        ASSERT_TRUE(!file.empty() || c.path == "/dev/null") << c.what << ": cannot read " << c.path;
        EXPECT_EQ(namesProgramInterpreter(file.substr(0, c.keep)), c.names) << c.what;
    }
}

struct SecondCase {
    const char* what;
    long now;  // seconds after searchFrom
    std::optional<long> tried;
    long want;
};

// From searchFrom on, seconds 4 and 11 are the first whose fields take the key script: 5 to 10
// put the gold too far for the walk (5, 6, 8, 10), on row 2 (7) or among the listing's rows (9).
TEST(RealClock, TheFirstFittingSecondNotBegunNorTried) {
    const SecondCase cases[] = {
        {"the next second fits", 3, std::nullopt, 4},
        {"a second under way is not taken, though it fits", 4, std::nullopt, 11},
        {"a second tried is not tried again", 3, 4, 11},
        {"a second tried before now holds nothing back", 3, 1, 4},
    };
    for (const SecondCase& c : cases) {
        std::optional<time_t> tried;
        if (c.tried) tried = searchFrom + *c.tried;
        std::optional<KeyScript> s = scriptAhead(searchFrom + c.now, tried);
        ASSERT_TRUE(s) << c.what;
        EXPECT_EQ(s->clock - searchFrom, c.want) << c.what;
    }
}

}  // namespace
