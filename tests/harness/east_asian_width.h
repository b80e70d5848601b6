// Unicode's East Asian Width of the code points it lists, read from the copy of its list that
// Debian's unicode-data installs: the one source of which characters a CJK terminal may draw
// two cells wide (width "A", ambiguous).
#ifndef DOTGOLD_TEST_EAST_ASIAN_WIDTH_H
#define DOTGOLD_TEST_EAST_ASIAN_WIDTH_H

#include <stdint.h>

#include <map>
#include <string>

extern const char* const eastAsianWidthFile;

// Each code point the file lists, with its width ("A", "W", "N", ...); empty where the file is
// not installed. Read once.
const std::map<uint32_t, std::string>& eastAsianWidths();

// Listed as of ambiguous width.
bool ambiguousEastAsianWidth(uint32_t codePoint);

#endif
