// The bytes a terminal sends for the keys the tests and the benchmark press.
#ifndef DOTGOLD_TEST_TERMINAL_KEYS_H
#define DOTGOLD_TEST_TERMINAL_KEYS_H

#include <string>

namespace keys {
const std::string up = "\x1b[A";
const std::string down = "\x1b[B";
const std::string right = "\x1b[C";
const std::string left = "\x1b[D";
const std::string enter = "\r";
const std::string escape = "\x1b";
}  // namespace keys

#endif
