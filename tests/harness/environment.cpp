/*
 * Builds a program's environment from a copy of environ; this process's own is left unchanged.
 */
#include "environment.h"

#include <stdlib.h>

#include <algorithm>

extern char** environ;

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    for (const std::string& x : extra) {
        const std::string name = nameOf(x);
        // Every entry of that name goes, inherited or added earlier; only an entry with '=' is put
        // back, at the end.
        env.erase(std::remove_if(env.begin(), env.end(),
                                 [&](const std::string& e) { return nameOf(e) == name; }),
                  env.end());
        if (x.find('=') != std::string::npos) env.push_back(x);
    }
    return env;
}

std::string appendedTo(const char* name, const std::string& add) {
    const char* now = getenv(name);
    // An empty value counts as none, so no leading ':' is left.
    return std::string(name) + "=" + (now && *now ? std::string(now) + ":" : "") + add;
}
