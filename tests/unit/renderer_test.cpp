// The renderer's bytes, replayed into a real terminal emulator, must reproduce the view of the
// screen buffer cell for cell after every frame, on every kind of terminal it draws for (UTF-8
// or not, 16 colours or 8, with back-colour erase or without); where the bytes themselves
// matter (nothing for an unchanged frame, the short forms of moves, colours and erases) they
// are compared exactly.
#include "renderer/renderer.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <ctype.h>

#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "renderer/cp437.h"
#include "vterm_screen.h"

using console_host::Cell;
using console_host::Position;
using console_host::Renderer;
using console_host::ScreenBuffer;
using console_host::TerminalAbilities;
using console_host::View;

namespace {

// Whatever a terminal may show before the first frame: text in odd colours and attributes
// everywhere, a hidden cursor, the cursor left anywhere; on a terminal without UTF-8, the line
// drawing set left in G0 too.
void scribble(VtermScreen& terminal, const TerminalAbilities& abilities) {
    std::string junk = "\x1b[1;4;7;33;41m\x1b[?25l";
    if (!abilities.utf8) junk += "\x1b(0";
    for (int y = 0; y < terminal.rows(); ++y)
        junk += "\x1b[" + std::to_string(y + 1) + "H" + std::string((size_t)terminal.cols(), '#');
    junk += "\x1b[3;7H";
    terminal.feed(junk);
}

View windowOf(const ScreenBuffer& b) {
    console_host::Rect w = b.window();
    return View{w.left, w.top, w.right - w.left + 1, w.bottom - w.top + 1};
}

// A renderer drawing into a terminal of cols x rows that shows the console window of a buffer
// at least as large.
struct Console {
    Console(int cols, int rows, int bufferWidth = 80, int bufferHeight = 25,
            const TerminalAbilities& kind = TerminalAbilities())
        : abilities(kind),
          buffer(bufferWidth, bufferHeight),
          renderer(kind),
          terminal(cols, rows, kind.utf8),
          view{0, 0, cols, rows} {
        buffer.setWindowSize(cols, rows);
        scribble(terminal, abilities);
    }

    // A frame of the window as it stands.
    std::string frame() {
        view = windowOf(buffer);
        std::string out;
        renderer.render(buffer, view, out);
        terminal.feed(out);
        return out;
    }

    void text(int x, int y, uint16_t attr, const std::string& s) {
        buffer.setCursor(x, y);
        buffer.setAttribute(attr);
        buffer.write(s.data(), s.size());
    }

    void cell(int x, int y, uint8_t ch, uint16_t attr) {
        if (buffer.contains(x, y)) buffer.setCell(x, y, Cell{ch, 0, attr});
    }

    TerminalAbilities abilities;
    ScreenBuffer buffer;
    Renderer renderer;
    VtermScreen terminal;
    View view;
};

// The code point of a glyph's UTF-8 form.
uint32_t codePointOf(const console_host::Utf8Glyph& g) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(g.bytes);
    if (g.length == 1) return b[0];
    if (g.length == 2) return (b[0] & 0x1Fu) << 6 | (b[1] & 0x3Fu);
    return (b[0] & 0x0Fu) << 12 | (b[1] & 0x3Fu) << 6 | (b[2] & 0x3Fu);
}

// The code points of the UTF-8 characters in bytes (every byte below 128 is one).
std::vector<uint32_t> codePointsIn(const std::string& bytes) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < bytes.size();) {
        unsigned char lead = (unsigned char)bytes[i];
        size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t cp = length == 1 ? lead : lead & (0x7Fu >> length);
        for (size_t k = 1; k < length && i + k < bytes.size(); ++k)
            cp = cp << 6 | ((unsigned char)bytes[i + k] & 0x3Fu);
        points.push_back(cp);
        i += length;
    }
    return points;
}

// What a terminal of this kind shows for an 8-bit character: its code page 437 glyph, or on
// a terminal without UTF-8 the glyph of the byte it goes as.
uint32_t glyphShown(uint8_t ch, const TerminalAbilities& kind) {
    if (kind.utf8 && kind.ambiguousWide) return codePointOf(console_host::cp437SingleWidthUtf8(ch));
    if (kind.utf8) return console_host::cp437ToUnicode(ch);
    const console_host::VtGlyph& g = console_host::cp437Vt(ch);
    if (g.set == console_host::CharacterSet::decGraphics) return decGraphicsGlyph(g.byte);
    return (uint8_t)g.byte;
}

// The colours a terminal of this kind shows for console colours: with 8, a bright foreground
// is bold and its base colour, a bright background its base colour.
struct Look {
    int fg;
    int bg;
    bool bold;
};
Look lookOf(uint16_t attr, const TerminalAbilities& kind) {
    int fg = attr & 15, bg = attr >> 4 & 15;
    if (kind.colours >= 16) return {fg, bg, false};
    return {fg & 7, bg & 7, (fg & 8) != 0};
}

// Bytes no terminal of this kind may get: none of 128 or more without UTF-8 (they are C1
// controls there), no erase without back-colour erase (it would leave the terminal's own
// background), no character of ambiguous width where the terminal draws those two cells wide
// (libvterm draws them in one, as the renderer means them).
::testing::AssertionResult fitsTheTerminal(const std::string& bytes,
                                           const TerminalAbilities& kind) {
    if (!kind.utf8)
        for (unsigned char b : bytes)
            if (b >= 0x80) return ::testing::AssertionFailure() << "byte " << (int)b << " sent";
    if (kind.ambiguousWide)
        for (uint32_t cp : codePointsIn(bytes))
            if (console_host::ambiguousWidth(cp))
                return ::testing::AssertionFailure()
                       << "U+" << std::hex << cp << " sent, two cells wide there";
    if (!kind.backColourErase)
        for (const char* erase : {"\x1b[K", "\x1b[J", "\x1b[2J"})
            if (bytes.find(erase) != std::string::npos)
                return ::testing::AssertionFailure() << "an erase sent";
    return ::testing::AssertionSuccess();
}

// The terminal shows the view: every glyph, every background, the foreground of every cell
// that shows one, and the cursor on the buffer's cursor (or the nearest cell) as it is shown.
::testing::AssertionResult showsView(const Console& c) {
    const View& v = c.view;
    const VtermScreen& t = c.terminal;
    for (int y = 0; y < v.rows; ++y) {
        for (int x = 0; x < v.cols; ++x) {
            const Cell& want = c.buffer.at(v.originX + x, v.originY + y);
            bool blank = want.ch == ' ' || want.ch == 0;
            Look look = lookOf(want.attr, c.abilities);
            if (t.codePoint(x, y) != glyphShown(want.ch, c.abilities) ||
                t.background(x, y) != look.bg ||
                (!blank && (t.foreground(x, y) != look.fg || t.bold(x, y) != look.bold)))
                return ::testing::AssertionFailure()
                       << "cell (" << x << ", " << y << ") shows U+" << std::hex
                       << t.codePoint(x, y) << std::dec << " fg " << t.foreground(x, y) << " bg "
                       << t.background(x, y) << ", wanted char " << (int)want.ch << " attr 0x"
                       << std::hex << want.attr << std::dec << "\n"
                       << t.dump();
        }
    }
    Position p = c.buffer.cursor();
    int cx = std::max(0, std::min(p.x - v.originX, v.cols - 1));
    int cy = std::max(0, std::min(p.y - v.originY, v.rows - 1));
    if (t.cursorX() != cx || t.cursorY() != cy)
        return ::testing::AssertionFailure() << "cursor at (" << t.cursorX() << ", " << t.cursorY()
                                             << "), wanted (" << cx << ", " << cy << ")";
    if (t.cursorVisible() != c.buffer.cursorVisible())
        return ::testing::AssertionFailure() << "cursor visibility " << t.cursorVisible();
    return ::testing::AssertionSuccess();
}

using Step = std::function<void(Console&)>;

struct Scenario {
    const char* name;
    int cols, rows, bufferWidth, bufferHeight;
    std::vector<Step> frames;  // each changes the buffer, then a frame is drawn and checked
};

// The game's way of moving its player: blank the cell it leaves, draw it on the new one with
// a newline after it, so that the cursor waits at column 1 of the row below.
Step playerMove(int fromX, int fromY, int toX, int toY, uint16_t attr = 7) {
    return [=](Console& c) {
        c.text(fromX, fromY, attr, " ");
        c.text(toX, toY, attr, "\x01\n");
    };
}

void goldBurst(Console& c) {
    c.buffer.setCursor(0, 0);
    for (int i = 0; i < 3200; ++i) {
        c.buffer.setAttribute((uint16_t)(i % 16));
        c.buffer.write("\xb2", 1);
    }
    c.buffer.write("Congrats, Press any key\n", 24);
}

void fillScreen(Console& c, uint16_t attr) {
    c.buffer.setAttribute(attr);
    c.buffer.setCursor(0, 0);
    for (int i = 0; i < c.buffer.width() * c.buffer.height() - 1; ++i) {
        char ch = (char)('A' + i % 26);
        c.buffer.write(&ch, 1);
    }
}

const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> table = {
        {"text in colours",
         80,
         25,
         80,
         25,
         {[](Console& c) { c.text(0, 0, 0x07, "items.numberOfDots = 0\n"); },
          [](Console& c) {
              c.text(49, 0, 0x07, "Score: 0\n");
              c.text(10, 5, 0x0E, "=");
              c.text(20, 6, 0x01, "blue");
              c.text(30, 7, 0x4C, "bright red on red");
          },
          [](Console& c) {
              c.text(20, 6, 0x0A, "blue");  // same text, other colour
              c.text(30, 7, 0x4C, "BRIGHT");
              c.text(0, 1, 0x0F, "Have gold == 1\n");
          },
          [](Console& c) { c.text(20, 6, 0x07, "    "); }}},
        {"the game's moves",
         80,
         25,
         80,
         25,
         {[](Console& c) {
              c.text(0, 0, 7, "items.numberOfDots = 0\n");
              c.text(0, 1, 7, "Have gold == 0\n");
              c.text(49, 0, 7, "Score: 0\n");
              c.text(4, 9, 7, "\x01\n");
          },
          playerMove(4, 9, 5, 9), playerMove(5, 9, 5, 10), playerMove(5, 10, 4, 10),
          playerMove(4, 10, 4, 9), playerMove(4, 9, 4, 8), playerMove(4, 8, 0, 8),
          playerMove(0, 8, 59, 19, 15), playerMove(59, 19, 59, 0)}},
        {"the gold burst",
         80,
         25,
         80,
         25,
         {[](Console& c) {
              c.text(0, 0, 7, "items.numberOfDots = 0\n");
              c.text(12, 3, 7, "*");
              c.text(40, 17, 14, "=");
          },
          goldBurst,
          [](Console& c) {
              c.buffer.clear();
              c.text(0, 0, 15, "items.numberOfDots = 0\n");
          }}},
        {"wrapping and scrolling",
         80,
         25,
         80,
         25,
         {[](Console& c) {
              c.buffer.setAttribute(0x07);
              for (int i = 0; i < 40; ++i) {
                  std::string line = "line " + std::to_string(i) + "\n";
                  c.buffer.write(line.data(), line.size());
              }
          },
          [](Console& c) {
              std::string wide(200, 'w');
              c.buffer.setAttribute(0x2E);
              c.buffer.write(wide.data(), wide.size());
          },
          [](Console& c) {
              c.buffer.setAttribute(0x07);
              c.buffer.write("\n\n\n\tend\n", 8);
          }}},
        {"blanking",
         80,
         25,
         80,
         25,
         {[](Console& c) { fillScreen(c, 0x07); }, [](Console& c) { c.buffer.clear(); },
          [](Console& c) { fillScreen(c, 0x1E); },
          [](Console& c) {
              c.buffer.setAttribute(0x1F);
              c.buffer.clear();
          },
          [](Console& c) {
              c.buffer.setAttribute(0x07);
              c.buffer.clear();
              c.text(0, 3, 7, "dot 1 Xpos: 12\n");
          }}},
        {"cursor hidden",
         80,
         25,
         80,
         25,
         {[](Console& c) { c.buffer.setCursorInfo(25, false); },
          [](Console& c) { c.text(3, 3, 0x0C, "hidden"); },
          [](Console& c) { c.buffer.setCursorInfo(100, true); },
          [](Console& c) {
              c.buffer.setCursorInfo(1, false);
              c.buffer.setCursor(79, 24);
          }}},
        {"char 0 and control glyphs",
         80,
         25,
         80,
         25,
         {[](Console& c) {
              for (int ch = 0; ch < 256; ++ch) c.cell(ch % 64, 2 + ch / 64, (uint8_t)ch, 0x07);
          },
          [](Console& c) {
              uint32_t written;
              c.buffer.fillCharacter(0, 64, 0, 2, &written);
              c.buffer.fillAttribute(0x3E, 64, 0, 3, &written);
          },
          [](Console& c) { c.cell(5, 5, 0, 0x5F); }}},
        {"last column and bottom-right cell",
         80,
         25,
         80,
         25,
         {[](Console& c) {
              for (int y = 0; y < 25; ++y) c.cell(79, y, (uint8_t)('a' + y), (uint16_t)(y % 16));
              c.buffer.setCursor(40, 12);
          },
          [](Console& c) {
              c.cell(79, 24, 0xDB, 0x4E);
              c.cell(78, 24, 'x', 0x07);
              c.buffer.setCursor(79, 24);
          },
          [](Console& c) {
              uint32_t written;
              c.buffer.setAttribute(0x07);
              c.buffer.fillCharacter('#', 80, 0, 24, &written);
              c.cell(79, 10, ' ', 0x60);
          },
          [](Console& c) {
              c.cell(79, 24, ' ', 0x07);
              c.cell(79, 10, ' ', 0x07);
              c.buffer.setCursor(0, 24);
          }}},
        {"backgrounds",
         80,
         25,
         80,
         25,
         {[](Console& c) {
              uint32_t written;
              for (int y = 0; y < 16; ++y)
                  c.buffer.fillAttribute((uint16_t)(y << 4 | (15 - y)), 80, 0, y, &written);
          },
          [](Console& c) { c.text(10, 4, 0x9E, "text on bright blue"); },
          [](Console& c) {
              uint32_t written;
              c.buffer.fillAttribute(0x20, 40, 40, 8, &written);  // a blank tail in green
              c.buffer.fillAttribute(0x07, 70, 10, 9, &written);  // back to default
              c.buffer.fillCharacter('-', 5, 0, 9, &written);
          },
          [](Console& c) {
              uint32_t written;
              c.buffer.fillAttribute(0x0807, 2000, 0, 0, &written);  // bits above the colours
          }}},
        {"a terminal smaller than its buffer",
         30,
         8,
         80,
         25,
         {[](Console& c) { c.text(0, 0, 7, "top left"); },
          [](Console& c) { c.text(70, 20, 0x0B, "far corner"); },
          [](Console& c) { c.text(10, 3, 0x0D, "back up"); },
          [](Console& c) { c.buffer.setCursor(79, 24); }, [](Console& c) { goldBurst(c); }}},
    };
    return table;
}

// The kinds of terminal the renderer draws for.
struct Kind {
    const char* name;
    TerminalAbilities abilities;
};
TerminalAbilities kindOf(bool utf8, int colours, bool backColourErase, bool ambiguousWide = false) {
    TerminalAbilities a;
    a.ambiguousWide = ambiguousWide;
    a.utf8 = utf8;
    a.colours = colours;
    a.backColourErase = backColourErase;
    return a;
}
const Kind kinds[] = {
    {"Utf8", kindOf(true, 16, true)},
    {"EightBit", kindOf(false, 16, true)},
    {"EightColours", kindOf(true, 8, true)},
    {"NoBackColourErase", kindOf(true, 16, false)},
    {"EightBitEightColoursNoErase", kindOf(false, 8, false)},
    {"AmbiguousWide", kindOf(true, 16, true, true)},
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// A name of letters and digits for a test, from words.
std::string nameOf(const std::string& words) {
    std::string name;
    bool upper = true;
    for (char ch : words) {
        if (!isalnum((unsigned char)ch)) {
            upper = true;
            continue;
        }
        name += upper ? (char)toupper((unsigned char)ch) : ch;
        upper = false;
    }
    return name;
}

class ScenarioReplay : public ::testing::TestWithParam<std::tuple<Kind, size_t>> {};

TEST_P(ScenarioReplay, TerminalShowsTheViewAfterEveryFrame) {
    const TerminalAbilities& kind = std::get<0>(GetParam()).abilities;
    const Scenario& s = scenarios()[std::get<1>(GetParam())];
    Console c(s.cols, s.rows, s.bufferWidth, s.bufferHeight, kind);
    ASSERT_TRUE(fitsTheTerminal(c.frame(), kind)) << "first frame";
    ASSERT_TRUE(showsView(c)) << "first frame";
    for (size_t i = 0; i < s.frames.size(); ++i) {
        s.frames[i](c);
        ASSERT_TRUE(fitsTheTerminal(c.frame(), kind)) << "frame " << i + 1;
        ASSERT_TRUE(showsView(c)) << "frame " << i + 1;
        EXPECT_EQ(c.frame(), "") << "frame " << i + 1 << " again";
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ScenarioReplay,
                         ::testing::Combine(::testing::ValuesIn(kinds),
                                            ::testing::Range<size_t>(0, scenarios().size())),
                         [](const ::testing::TestParamInfo<ScenarioReplay::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    nameOf(scenarios()[std::get<1>(info.param)].name);
                         });

// Random changes through every way the buffer has, frame after frame, now and then with the
// terminal scribbled over and the renderer told to repaint.
struct RandomRun {
    const char* name;
    int cols, rows, bufferWidth, bufferHeight;
    unsigned seed;
};
const RandomRun randomRuns[] = {
    {"Seed1", 80, 25, 80, 25, 1},
    {"Seed2", 80, 25, 80, 25, 2},
    {"Seed3SmallTerminalLargeBuffer", 50, 12, 100, 30, 3},
};

void PrintTo(const RandomRun& r, std::ostream* os) { *os << r.name; }

class RandomReplay : public ::testing::TestWithParam<std::tuple<Kind, RandomRun>> {};

TEST_P(RandomReplay, ChangesFrameAfterFrame) {
    const TerminalAbilities& kind = std::get<0>(GetParam()).abilities;
    const RandomRun& run = std::get<1>(GetParam());
    std::mt19937 random(run.seed);
    auto below = [&](int n) { return (int)(random() % (unsigned)n); };
    Console c(run.cols, run.rows, run.bufferWidth, run.bufferHeight, kind);
    int w = c.buffer.width(), h = c.buffer.height();
    for (int frame = 0; frame < 400; ++frame) {
        int changes = 1 + below(4);
        for (int i = 0; i < changes; ++i) {
            uint16_t attr = (uint16_t)(below(6) == 0 ? random() : below(256));
            uint32_t written;
            switch (below(9)) {
            case 0:
            case 1: {
                std::string s;
                int n = 1 + below(below(4) == 0 ? 300 : 12);
                for (int k = 0; k < n; ++k)
                    s += (char)(below(5) == 0 ? below(256) : 'a' + below(26));
                c.text(below(w), below(h), attr, s);
                break;
            }
            case 2:
                c.buffer.fillCharacter((uint8_t)(below(3) == 0 ? ' ' : below(256)),
                                       (uint32_t)below(3 * w), below(w), below(h), &written);
                break;
            case 3:
                c.buffer.fillAttribute(attr, (uint32_t)below(3 * w), below(w), below(h), &written);
                break;
            case 4: {
                int x = below(w), y = below(h), right = x + below(6), bottom = y + below(4);
                for (int cy = y; cy <= bottom; ++cy)
                    for (int cx = x; cx <= right; ++cx) c.cell(cx, cy, (uint8_t)below(256), attr);
                break;
            }
            case 5: c.buffer.setCursor(below(w), below(h)); break;
            case 6: c.buffer.setCursorInfo(25, below(4) != 0); break;
            case 7:
                if (below(8) == 0) {
                    c.buffer.setAttribute(attr);
                    c.buffer.clear();
                }
                break;
            case 8:
                if (below(30) == 0) {
                    scribble(c.terminal, kind);
                    c.renderer.invalidate();
                }
                break;
            }
        }
        ASSERT_TRUE(fitsTheTerminal(c.frame(), kind)) << "frame " << frame;
        ASSERT_TRUE(showsView(c)) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RandomReplay,
                         ::testing::Combine(::testing::ValuesIn(kinds),
                                            ::testing::ValuesIn(randomRuns)),
                         [](const ::testing::TestParamInfo<RandomReplay::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(RendererReplay, ResizedTerminalIsRepaintedWhole) {
    Console c(80, 25, 120, 40);
    c.text(0, 0, 0x1E, "before the resize");
    c.frame();
    c.terminal.resize(100, 30);
    scribble(c.terminal, c.abilities);
    c.buffer.setWindowSize(100, 30);
    c.text(90, 29, 0x0C, "after");
    c.frame();
    EXPECT_TRUE(showsView(c));
}

// The rows the renderer passes over unread are those no one wrote since it drew the same
// buffer: drawn another one, made before that frame and never written since, it compares it
// whole.
TEST(RendererReplay, AnotherBufferIsComparedWhole) {
    Console c(80, 25);
    ScreenBuffer other(80, 25);
    c.text(0, 3, 0x1E, "the first buffer");
    c.frame();
    std::string out;
    c.renderer.render(other, View{0, 0, 80, 25}, out);
    c.terminal.feed(out);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(c.terminal.codePoint(x, 3), (uint32_t)' ') << x;
}

struct NearestCase {
    Position cursor;  // in the buffer
    int x, y;         // on the terminal
    Position drawn;   // a cell drawn in the frame after, moving from there
};

// The terminal shows the buffer's top-left 40 x 10 cells, whatever the cursor does (the host's
// window follows the cursor, but the renderer draws any view it is given); the renderer must
// know where it left the terminal's cursor to move on from it.
TEST(RendererReplay, CursorOutsideTheViewStandsOnTheNearestCell) {
    const NearestCase cases[] = {{{79, 24}, 39, 9, {37, 9}},
                                 {{50, 2}, 39, 2, {36, 2}},
                                 {{3, 20}, 3, 9, {5, 9}},
                                 {{12, 4}, 12, 4, {10, 4}},
                                 {{0, 0}, 0, 0, {0, 0}}};
    Console c(40, 10);
    c.view = View{0, 0, 40, 10};
    for (const NearestCase& k : cases) {
        c.buffer.setCursor(k.cursor.x, k.cursor.y);
        std::string out;
        c.renderer.render(c.buffer, c.view, out);
        c.terminal.feed(out);
        EXPECT_EQ(c.terminal.cursorX(), k.x) << k.cursor.x << ", " << k.cursor.y;
        EXPECT_EQ(c.terminal.cursorY(), k.y) << k.cursor.x << ", " << k.cursor.y;
        c.cell(k.drawn.x, k.drawn.y, '@', 0x0E);
        out.clear();
        c.renderer.render(c.buffer, c.view, out);
        c.terminal.feed(out);
        EXPECT_TRUE(showsView(c)) << k.cursor.x << ", " << k.cursor.y;
    }
}

// A fresh console: one frame drawn on the blank buffer, with the cursor on (0, 0).
struct Drawn : Console {
    Drawn() : Console(80, 25) { frame(); }
};

// Whatever attributes the terminal had are reset, and the console's colours are set as colours.
TEST(RendererBytes, FirstFrameResetsClearsAndPlacesTheCursor) {
    Console c(80, 25);
    EXPECT_EQ(c.frame(), "\x1b[;37;40m\x1b[H\x1b[J\x1b[?25h");
    c.renderer.invalidate();
    c.buffer.setCursorInfo(25, false);
    EXPECT_EQ(c.frame(), "\x1b[?25l\x1b[;37;40m\x1b[H\x1b[J");
    // A screen of another background is erased in it.
    c.renderer.invalidate();
    c.buffer.setAttribute(0x1E);
    c.buffer.clear();
    EXPECT_EQ(c.frame(), "\x1b[?25l\x1b[;37;44m\x1b[H\x1b[J");
}

// Where the terminal draws ambiguous-width characters wide, the burst's shade goes as the light
// shade, the player as itself.
TEST(RendererBytes, AmbiguousWideTerminalGetsSingleWidthGlyphs) {
    Console c(80, 25, 80, 25, kindOf(true, 16, true, true));
    c.frame();
    c.text(0, 0, 0x0E, "\xb2\x01\xc4");
    EXPECT_EQ(c.frame(), "\x1b[93m\xe2\x96\x91\xe2\x98\xba-");
}

TEST(RendererBytes, UnchangedFrameIsEmpty) {
    Drawn c;
    c.text(3, 4, 0x1E, "some text");
    c.frame();
    EXPECT_EQ(c.frame(), "");
    // Nothing shows a difference only in the attribute bits above the colours, nor in the
    // foreground of a blank.
    uint32_t written;
    c.buffer.fillAttribute(0x0C1E, 9, 3, 4, &written);
    c.buffer.fillAttribute(0x0A, 20, 3, 10, &written);
    EXPECT_EQ(c.frame(), "");
}

struct MoveCase {
    const char* name;
    int fromX, fromY, toX, toY;
    const char* bytes;
};

// The player starts on column 5, row 10, with the cursor waiting at column 1 of the row below.
TEST(RendererBytes, PlayerMoveIsTheShortSequence) {
    const MoveCase cases[] = {
        {"right", 4, 9, 5, 9, "\x1bM\x1b[4C \xe2\x98\xba\n\r"},
        {"left", 5, 9, 4, 9, "\x1bM\x1b[4C\xe2\x98\xba \n\r"},
        {"up", 4, 9, 4, 8, "\x1b[9;5H\xe2\x98\xba\n\b \r"},
        {"down", 4, 9, 4, 10, "\x1bM\x1b[4C \n\b\xe2\x98\xba\n\r"},
    };
    for (const MoveCase& m : cases) {
        Drawn c;
        c.text(m.fromX, m.fromY, 7, "\x01\n");
        c.frame();
        playerMove(m.fromX, m.fromY, m.toX, m.toY)(c);
        EXPECT_EQ(c.frame(), m.bytes) << m.name;
    }
}

struct ColourCase {
    uint16_t before;  // attribute of 'A' on (0, 0), drawn first
    uint8_t ch;       // then this character on (1, 0)
    uint16_t after;   // in this attribute
    const char* bytes;
};

TEST(RendererBytes, ColoursChangeWithTheShortestSgr) {
    const ColourCase cases[] = {
        {0x07, 'B', 0x0E, "\x1b[93mB"},    {0x07, 'B', 0x01, "\x1b[34mB"},
        {0x07, 'B', 0x04, "\x1b[31mB"},    {0x07, 'B', 0x17, "\x1b[44mB"},
        {0x07, 'B', 0x1E, "\x1b[93;44mB"}, {0x07, 'B', 0x9F, "\x1b[97;104mB"},
        {0x07, 'B', 0x70, "\x1b[30;47mB"}, {0x07, 'B', 0x0807, "B"},
        {0x1E, 'B', 0x07, "\x1b[37;40mB"}, {0x1E, 'B', 0x0E, "\x1b[40mB"},
        {0x1E, 'B', 0x1F, "\x1b[97mB"},    {0x1E, 'B', 0x0C, "\x1b[91;40mB"},
        {0x1E, 'B', 0x47, "\x1b[37;41mB"}, {0x1E, ' ', 0x1A, " "},
        {0x07, 'B', 0x08, "\x1b[90mB"},    {0x07, 'B', 0x00, "\x1b[30mB"},
    };
    for (const ColourCase& k : cases) {
        Drawn c;
        c.cell(0, 0, 'A', k.before);
        c.buffer.setCursor(1, 0);
        c.frame();
        c.cell(1, 0, k.ch, k.after);
        c.buffer.setCursor(2, 0);
        EXPECT_EQ(c.frame(), k.bytes) << std::hex << k.before << " then " << k.after;
    }
}

struct ShortCase {
    const char* name;
    Step before;  // drawn in the first frame after the blank one
    Step change;  // drawn in the frame whose bytes are compared
    const char* bytes;
};

TEST(RendererBytes, ShortFormsOfMovesAndErases) {
    uint32_t written;
    const ShortCase cases[] = {
        {"over unchanged cells by printing them", [](Console& c) { c.buffer.setCursor(2, 0); },
         [](Console& c) { c.text(4, 0, 7, "X"); }, "  X"},
        {"after the last column, a carriage return first", [](Console&) {},
         [](Console& c) {
             c.cell(79, 5, 'Z', 7);
             c.buffer.setCursor(0, 6);
         },
         "\x1b[6;80HZ\r\n"},
        {"the glyph after the last column wraps to the row below", [](Console&) {},
         [](Console& c) {
             c.cell(79, 3, 'a', 7);
             c.cell(0, 4, 'b', 7);
             c.buffer.setCursor(1, 4);
         },
         "\x1b[4;80Hab"},
        // Four line feeds or ESC [ 5 H: at the same cost, the absolute move, which puts the
        // cursor right whatever the terminal did with the cells before it.
        {"on a tie in bytes, the absolute move", [](Console& c) { c.buffer.setCursor(0, 0); },
         [](Console& c) { c.text(0, 4, 7, "T"); }, "\x1b[5HT"},
        {"row 1 left out of an absolute move", [](Console& c) { c.buffer.setCursor(0, 10); },
         [](Console& c) { c.text(49, 0, 7, "S"); }, "\x1b[;50HS"},
        {"a blanked row tail is erased", [](Console& c) { c.text(0, 0, 7, "hello world"); },
         [&](Console& c) {
             c.buffer.fillCharacter(' ', 11, 0, 0, &written);
             c.buffer.setCursor(0, 0);
         },
         "\r\x1b[K"},
        // The cursor stands right after the new text: erasing from there costs 3 bytes, where
        // a move to the old dot and a blank cost 6.
        {"a row's old end erased from where its new text ends",
         [](Console& c) { c.text(55, 4, 7, "*"); },
         [&](Console& c) {
             c.buffer.fillCharacter(' ', 80, 0, 4, &written);
             c.text(0, 4, 7, "dot 1 Ypos: 16");
             c.buffer.setCursor(14, 4);
         },
         "\rdot 1 Ypos: 16\x1b[K"},
        {"erased in the row's new background", [](Console& c) { c.text(0, 0, 7, "hello world"); },
         [&](Console& c) {
             c.buffer.fillCharacter(' ', 80, 0, 0, &written);
             c.buffer.fillAttribute(0x17, 80, 0, 0, &written);
             c.buffer.setCursor(0, 0);
         },
         "\r\x1b[44m\x1b[K"},
        {"a screen gone blank is cleared",
         [](Console& c) {
             fillScreen(c, 0x07);
             c.buffer.setCursor(0, 0);
         },
         [](Console& c) { c.buffer.clear(); }, "\x1b[J"},
        {"cleared in the screen's new background",
         [](Console& c) {
             fillScreen(c, 0x07);
             c.buffer.setCursor(0, 0);
         },
         [](Console& c) {
             c.buffer.setAttribute(0x1F);
             c.buffer.clear();
         },
         "\x1b[44m\x1b[J"},
        {"the cursor hidden", [](Console&) {},
         [](Console& c) { c.buffer.setCursorInfo(25, false); }, "\x1b[?25l"},
        {"and shown again", [](Console& c) { c.buffer.setCursorInfo(25, false); },
         [](Console& c) { c.buffer.setCursorInfo(25, true); }, "\x1b[?25h"},
    };
    for (const ShortCase& k : cases) {
        Console c(80, 25);
        c.frame();
        k.before(c);
        c.frame();
        k.change(c);
        std::string out;
        c.renderer.render(c.buffer, c.view, out);
        EXPECT_EQ(out, k.bytes) << k.name;
    }
}

TEST(RendererBytes, HandBackResetsColoursAndCharacterSetAndShowsTheCursor) {
    EXPECT_STREQ(console_host::handBackSequence(kindOf(true, 16, true)), "\x1b[m\x1b[?25h");
    EXPECT_STREQ(console_host::handBackSequence(kindOf(false, 8, false)), "\x1b[m\x1b(B\x1b[?25h");
}

}  // namespace
