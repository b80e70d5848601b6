// The environment a program under test gets: this process's own, with entries of the test's.
#ifndef DOTGOLD_TEST_ENVIRONMENT_H
#define DOTGOLD_TEST_ENVIRONMENT_H

#include <string>
#include <vector>

// This process's environment with the test's entries, in their order: "NAME=value" added, or
// put in place of the variable of that name (an earlier entry's too), and "NAME" alone removing
// the variable.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra);

// "NAME=<this process's value>:<add>", or "NAME=<add>" when it has none: for lists such as
// LD_PRELOAD and ASAN_OPTIONS, which a test extends rather than replaces.
std::string appendedTo(const char* name, const std::string& add);

#endif
