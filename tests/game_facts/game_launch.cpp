#include "game_launch.h"

#include <stdlib.h>

#include "frozen_clock.h"

const char* const builtGame = DOTGOLD_PROGRAM;

Launch gameLaunch(std::optional<time_t> frozenAt, const std::string& program) {
    Launch l;
    const char* named = getenv("DOTGOLD_GAME");
    l.argv = {program == builtGame && named && *named ? named : program};
    // A UTF-8 xterm that terminfo knows, whatever the environment the tests run in says.
    l.env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
    if (frozenAt) {
        std::vector<std::string> frozen = frozenClockEnvironment(*frozenAt);
        l.env.insert(l.env.end(), frozen.begin(), frozen.end());
    }
    return l;
}
