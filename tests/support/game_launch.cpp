/*
 * Builds a Launch for the game: the program alone as argv, TERM=xterm-256color, and the frozen
 * clock's entries after it when a time is given.
 */
#include "game_launch.h"

#include "frozen_clock.h"

const char* const builtGame = DOTGOLD_PROGRAM;

Launch gameLaunch(std::optional<time_t> frozenAt, const std::string& program) {
    Launch l;
    l.argv = {program};
    l.env = {"TERM=xterm-256color"};
    if (frozenAt) {
        std::vector<std::string> frozen = frozenClockEnvironment(*frozenAt);
        l.env.insert(l.env.end(), frozen.begin(), frozen.end());
    }
    return l;
}
