// The page's font as the web build made it: for every character of code page 437, the code
// point the console host's table gives it, and that code point's glyph in unifont.hex.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "console_pixels.h"
#include "renderer/cp437.h"

namespace {

TEST(FontFile, IsUnifontsGlyphOfEachCharactersCodePoint) {
    ConsoleFont font;
    std::string why;
    ASSERT_TRUE(font.load(std::string(DOTGOLD_WEB_SITE) + "/font/cp437-8x16.font", &why)) << why;
    std::ifstream hex(UNIFONT_HEX);
    ASSERT_TRUE(hex) << "no " << UNIFONT_HEX << " (Debian: apt-get install unifont)";
    std::map<uint32_t, std::string> glyphs;
    for (std::string line; std::getline(hex, line);) {
        size_t colon = line.find(':');
        if (colon != std::string::npos)
            glyphs[(uint32_t)std::stoul(line.substr(0, colon), nullptr, 16)] =
                line.substr(colon + 1);
    }
    for (int c = 0; c < 256; ++c) {
        uint32_t cp = console_host::cp437ToUnicode((uint8_t)c);
        EXPECT_EQ(font.codePoints[c], cp) << "character " << c;
        ASSERT_EQ(glyphs[cp].size(), 32u) << "U+" << std::hex << cp;
        for (int y = 0; y < 16; ++y)
            EXPECT_EQ(font.glyphs[c][y], std::stoul(glyphs[cp].substr(2 * y, 2), nullptr, 16))
                << "character " << c << ", row " << y;
    }
}

}  // namespace
