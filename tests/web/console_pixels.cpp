#include "console_pixels.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

// The console's sixteen colours, as a Windows console shows them, by number.
const uint32_t consoleRgb[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                 0x808000, 0xc0c0c0, 0x808080, 0x0000ff, 0x00ff00, 0x00ffff,
                                 0xff0000, 0xff00ff, 0xffff00, 0xffffff};

// The code drive_page.mjs gives a pixel of this colour: a console colour first, then one
// inverted, then none.
int codeOf(uint32_t rgb) {
    for (int k = 0; k < 16; ++k)
        if (consoleRgb[k] == rgb) return k;
    for (int k = 0; k < 16; ++k)
        if ((consoleRgb[k] ^ 0xffffff) == rgb) return 16 + k;
    return 32;
}

// The code of the pixel the screen shows at (sx, sy) of its 640 x 400 font pixels.
int expectedCode(const ConsoleFont& font, const ConsoleScreen& screen, int sx, int sy,
                 int cursorRows, bool cursorOn) {
    int cx = sx / 8, cy = sy / 16, gx = sx % 8, gy = sy % 16;
    const ConsoleScreen::Cell& cell = screen.at(cx, cy);
    uint32_t rgb = consoleRgb[font.lit(cell.ch, gx, gy) ? cell.fg & 15 : cell.bg & 15];
    if (cursorOn && screen.cursorShown && cx == screen.cursorX && cy == screen.cursorY &&
        gy >= 16 - cursorRows)
        rgb ^= 0xffffff;
    return codeOf(rgb);
}

}  // namespace

bool ConsoleFont::load(const std::string& path, std::string* why) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() != 256 * 16 + 256 * 2) {
        *why = path + ": " + std::to_string(bytes.size()) + " bytes, not a font of 256 glyphs";
        return false;
    }
    for (int c = 0; c < 256; ++c) {
        for (int y = 0; y < 16; ++y) glyphs[c][y] = (uint8_t)bytes[c * 16 + y];
        codePoints[c] = (uint8_t)bytes[4096 + 2 * c] | (uint8_t)bytes[4096 + 2 * c + 1] << 8;
    }
    return true;
}

std::string pixelDifferences(const ConsoleFont& font, const ConsoleScreen& screen,
                             const Capture& capture, int cursorRows, bool cursorOn) {
    std::ostringstream d;
    if (capture.w <= 0 || capture.h <= 0) return "the console has no size\n";
    if ((int)capture.rows.size() != capture.h)
        d << "the screenshot holds " << capture.rows.size() << " of the console's " << capture.h
          << " rows of device pixels\n";
    // Each cell's pixels that are not what it shows, and what they were.
    std::map<std::pair<int, int>, std::map<int, int>> wrong;
    const double slack = capture.w % 640 == 0 && capture.h % 400 == 0 ? 0 : 0.1;
    for (int dy = 0; dy < (int)capture.rows.size(); ++dy) {
        const std::vector<unsigned char>& row = capture.rows[dy];
        if ((int)row.size() != capture.w) {
            d << "row " << dy << " of the screenshot holds " << row.size() << " of " << capture.w
              << " device pixels\n";
            continue;
        }
        double fy = (dy + 0.5) * 400 / capture.h;
        for (int dx = 0; dx < capture.w; ++dx) {
            double fx = (dx + 0.5) * 640 / capture.w;
            // The font pixel the centre falls on; below 1x, where a centre falls within a tenth
            // of a font pixel of its edge, the one across the edge will do as well (the
            // browser's rounding there is its own).
            int expected = -1;
            bool matched = false;
            for (double ey : {0.0, -slack, slack})
                for (double ex : {0.0, -slack, slack}) {
                    int sx = (int)(fx + ex), sy = (int)(fy + ey);
                    if (sx < 0 || sy < 0 || sx >= 640 || sy >= 400) continue;
                    int code = expectedCode(font, screen, sx, sy, cursorRows, cursorOn);
                    if (expected < 0) expected = code;
                    matched = matched || row[dx] == code;
                }
            if (!matched) ++wrong[{(int)fx / 8, (int)fy / 16}][row[dx]];
        }
    }
    int shown = 0;
    for (const auto& w : wrong) {
        if (++shown > 12) break;
        const ConsoleScreen::Cell& cell = screen.at(w.first.first, w.first.second);
        d << "cell (" << w.first.first << "," << w.first.second << "), character " << cell.ch
          << " in " << cell.fg << " on " << cell.bg << ": pixels wrong, by code seen:";
        for (const auto& seen : w.second) d << " " << seen.first << "x" << seen.second;
        d << "\n";
    }
    if (wrong.size() > 12) d << "... " << wrong.size() << " cells differ in all\n";
    if (!d.str().empty())
        d << "(the console: " << capture.w << " x " << capture.h << " device pixels at ("
          << capture.x << ", " << capture.y << ") of a screenshot of " << capture.imageW << " x "
          << capture.imageH << ")\n";
    return d.str();
}

std::string keyDifferences(const ConsoleFont& font, const KeyBox& key, const std::string& label,
                           double ratio, bool exactGlyphs) {
    std::ostringstream d;
    const int h = (int)key.pixels.size(), w = h ? (int)key.pixels[0].size() : 0;
    if (w == 0) return "the key is not in the screenshot\n";
    // Inside its border and its rounded corners, the key's face and its label alone.
    const int inset = (int)(4 * ratio + 0.5), corner = (int)(10 * ratio + 0.5);
    int face = 0, inside = 0, others = 0;
    int x0 = w, y0 = h, x1 = -1, y1 = -1;  // the label's pixels, wherever they are
    for (int y = 0; y < h; ++y) {
        if ((int)key.pixels[y].size() != w) return "the key's rows differ in length\n";
        for (int x = 0; x < w; ++x) {
            char code = key.pixels[y][x];
            if (code == '1') {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y),
                y1 = std::max(y1, y);
            }
            bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
            if (x < inset || y < inset || x >= w - inset || y >= h - inset || inCorner) continue;
            ++inside;
            face += code == '0';
            others += code == '2';
        }
    }
    if (others)
        d << others << " pixels inside the key in neither its face's colour nor its label's\n";
    if (face * 2 < inside)
        d << "the key's face shows in " << face << " of " << inside << " pixels\n";
    if (x1 < 0) return d.str() + "no label\n";
    // The label with room to spare: 6 CSS pixels from each side at least.
    const int room = (int)(6 * ratio);
    if (x0 < room || y0 < room || x1 >= w - room || y1 >= h - room)
        d << "the label, (" << x0 << "," << y0 << ") to (" << x1 << "," << y1 << "), is not within "
          << room << " device pixels of each side of " << w << " x " << h << "\n";
    if (!exactGlyphs) return d.str();
    // The label is its characters' glyphs in the font, each font pixel a square of s x s.
    const int fw = (int)label.size() * 8;
    int fx0 = fw, fy0 = 16, fx1 = -1, fy1 = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < fw; ++x)
            if (font.lit((unsigned char)label[x / 8], x % 8, y)) {
                fx0 = std::min(fx0, x), fx1 = std::max(fx1, x), fy0 = std::min(fy0, y),
                fy1 = std::max(fy1, y);
            }
    const int s = (x1 - x0 + 1) / (fx1 - fx0 + 1);
    if (s < 1 || (x1 - x0 + 1) != s * (fx1 - fx0 + 1) || (y1 - y0 + 1) != s * (fy1 - fy0 + 1))
        return d.str() + "the label is " + std::to_string(x1 - x0 + 1) + " x " +
               std::to_string(y1 - y0 + 1) + " device pixels: no whole multiple of its glyphs' " +
               std::to_string(fx1 - fx0 + 1) + " x " + std::to_string(fy1 - fy0 + 1) + "\n";
    int wrong = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            int gx = fx0 + (x - x0) / s, gy = fy0 + (y - y0) / s;
            bool lit = font.lit((unsigned char)label[gx / 8], gx % 8, gy);
            wrong += lit != (key.pixels[y][x] == '1');
        }
    if (wrong) d << wrong << " pixels of the label are not its glyphs' at " << s << "x\n";
    return d.str();
}
