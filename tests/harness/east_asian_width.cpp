/*
 * Reads the list once, on the first lookup, into ranges sorted by first code point, and answers
 * lookups by binary search over them. A file that cannot be opened leaves no ranges, so every
 * lookup then gives "".
 */
#include "east_asian_width.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

const char* const eastAsianWidthFile = "/usr/share/unicode/EastAsianWidth.txt";

namespace {

struct Range {
    uint32_t first;
    uint32_t last;
    std::string width;
};

// The file's ranges, in the order of their code points.
std::vector<Range> readRanges() {
    std::vector<Range> ranges;
    std::ifstream file(eastAsianWidthFile);
    std::string line;
    while (std::getline(file, line)) {
        // Cuts the comment after '#'; a line with no ';' left, such as a blank or comment line, is
        // skipped.
        line = line.substr(0, line.find('#'));
        size_t semicolon = line.find(';');
        if (semicolon == std::string::npos) continue;
        std::string range = line.substr(0, semicolon);
        std::istringstream width(line.substr(semicolon + 1));
        Range r;
        width >> r.width;
        // A line names one code point or a range "first..last", both in hex.
        size_t dots = range.find("..");
        r.first = (uint32_t)std::stoul(range.substr(0, dots), nullptr, 16);
        r.last = dots == std::string::npos
                     ? r.first
                     : (uint32_t)std::stoul(range.substr(dots + 2), nullptr, 16);
        ranges.push_back(r);
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& a, const Range& b) { return a.first < b.first; });
    return ranges;
}

const std::vector<Range>& ranges() {
    static const std::vector<Range> listed = readRanges();
    return listed;
}

}  // namespace

bool eastAsianWidthsListed() { return !ranges().empty(); }

std::string eastAsianWidthOf(uint32_t codePoint) {
    const std::vector<Range>& r = ranges();
    // The first range that starts after the code point; the one before it is the only range that
    // can hold it, and holds it only if the point is not past its last.
    auto after = std::upper_bound(r.begin(), r.end(), codePoint,
                                  [](uint32_t cp, const Range& range) { return cp < range.first; });
    if (after == r.begin()) return "";
    const Range& range = *(after - 1);
    return codePoint <= range.last ? range.width : "";
}
