#include "east_asian_width.h"

#include <fstream>
#include <sstream>

const char* const eastAsianWidthFile = "/usr/share/unicode/EastAsianWidth.txt";

namespace {

std::map<uint32_t, std::string> readEastAsianWidths() {
    std::map<uint32_t, std::string> widths;
    std::ifstream file(eastAsianWidthFile);
    std::string line;
    while (std::getline(file, line)) {
        line = line.substr(0, line.find('#'));
        size_t semicolon = line.find(';');
        if (semicolon == std::string::npos) continue;
        std::string range = line.substr(0, semicolon);
        std::istringstream width(line.substr(semicolon + 1));
        std::string w;
        width >> w;
        size_t dots = range.find("..");
        uint32_t first = (uint32_t)std::stoul(range.substr(0, dots), nullptr, 16);
        uint32_t last = dots == std::string::npos
                            ? first
                            : (uint32_t)std::stoul(range.substr(dots + 2), nullptr, 16);
        for (uint32_t cp = first; cp <= last; ++cp) widths[cp] = w;
    }
    return widths;
}

}  // namespace

const std::map<uint32_t, std::string>& eastAsianWidths() {
    static const std::map<uint32_t, std::string> widths = readEastAsianWidths();
    return widths;
}

bool ambiguousEastAsianWidth(uint32_t codePoint) {
    auto w = eastAsianWidths().find(codePoint);
    return w != eastAsianWidths().end() && w->second == "A";
}
