// The environment a program under test gets: this process's own, with entries of the test's.
#ifndef DOTGOLD_TEST_ENVIRONMENT_H
#define DOTGOLD_TEST_ENVIRONMENT_H

#include <string>
#include <vector>

// This process's environment with entries "NAME=value" added, or put in place of its own.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra);

// "NAME=<this process's value>:<add>", or "NAME=<add>" when it has none: for lists such as
// LD_PRELOAD and ASAN_OPTIONS, which a test extends rather than replaces.
std::string appendedTo(const char* name, const std::string& add);

#endif
