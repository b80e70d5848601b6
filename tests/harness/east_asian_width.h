// Unicode's East Asian Width of the code points it lists, read from the copy of its list that
// Debian's unicode-data installs: the one source of which characters a CJK terminal may draw
// two cells wide (width "A", ambiguous).
#ifndef DOTGOLD_TEST_EAST_ASIAN_WIDTH_H
#define DOTGOLD_TEST_EAST_ASIAN_WIDTH_H

#include <stdint.h>

#include <string>

extern const char* const eastAsianWidthFile;

// Whether the file is there to read (it is read once, as its ranges).
bool eastAsianWidthsListed();

// The width the file gives the code point ("A", "W", "N", ...); "" where it lists none.
std::string eastAsianWidthOf(uint32_t codePoint);

// Listed as of ambiguous width.
inline bool ambiguousEastAsianWidth(uint32_t codePoint) {
    return eastAsianWidthOf(codePoint) == "A";
}

#endif
