/*
 * Builds the environment a program under test gets: this process's entries, less any whose name an
 * extra entry also uses, then the extras in their given order.
 */
#include "environment.h"

#include <stdlib.h>

extern char** environ;

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extra)
            if (x.substr(0, x.find('=')) == name) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::string appendedTo(const char* name, const std::string& add) {
    const char* now = getenv(name);
    // An unset or empty variable gets no leading colon: with X="b", appendedTo("X", "a") gives
    // "X=b:a"; with X unset it gives "X=a".
    return std::string(name) + "=" + (now && *now ? std::string(now) + ":" : "") + add;
}
