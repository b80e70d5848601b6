// The console layer's operations on the host's own screen buffer and Windows console functions,
// with no stand-in between: what a program that calls them sees of the console, at its edges.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "windows_api/memory_console.h"

namespace {

using console_host::Cell;
using console_host::freshConsole;
using console_host::noConsole;
using console_host::ScreenBuffer;

// The layer's stored colours are its own and outlive a case: each case sets both first.
void colours(int background, int foreground) {
    textbackground(background);
    textcolor(foreground);
}

// gotoxy, then wherex and wherey: where the cursor went, or stayed when the move was refused.
struct CursorCase {
    const char* name;
    int width, height;
    int toX, toY;
    int atX, atY;
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class CursorMoves : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorMoves, AreReadBackWhereTheyWent) {
    const CursorCase& c = GetParam();
    ScreenBuffer& b = freshConsole(c.width, c.height);
    gotoxy(3, 4);
    gotoxy(c.toX, c.toY);
    EXPECT_EQ(wherex(), c.atX);
    EXPECT_EQ(wherey(), c.atY);
    EXPECT_EQ(b.cursor().x, c.atX - 1);
    EXPECT_EQ(b.cursor().y, c.atY - 1);
}

const CursorCase cursorCases[] = {
    {"Home", 80, 25, 1, 1, 1, 1},
    {"ColumnAndRowApart", 80, 25, 5, 7, 5, 7},
    {"LastCell", 80, 25, 80, 25, 80, 25},
    {"LastCellOfWiderTallerBuffer", 120, 40, 120, 40, 120, 40},
    {"PastTheRightEdgeStays", 80, 25, 81, 7, 3, 4},
    {"PastTheBottomStays", 80, 25, 5, 26, 3, 4},
    {"ColumnZeroStays", 80, 25, 0, 7, 3, 4},
    {"NegativeStays", 80, 25, -1, -1, 3, 4},
    // Only the low 16 bits of a position reach the console: 65537 is column 1.
    {"Low16Bits", 80, 25, 65537, 6, 1, 6},
};

INSTANTIATE_TEST_SUITE_P(Cases, CursorMoves, ::testing::ValuesIn(cursorCases),
                         [](const ::testing::TestParamInfo<CursorCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ConsoleOnHost, WithNoConsoleTheCursorIsOnOneOne) {
    noConsole();
    gotoxy(5, 7);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

// Every cell its own character and attribute, so that any cell changed by mistake shows.
Cell patternCell(int index) {
    return Cell{(uint8_t)('a' + index % 26), 0, (uint16_t)(0x40 + index % 0x30)};
}

void fillWithPattern(ScreenBuffer& b) {
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) b.setCell(x, y, patternCell(y * b.width() + x));
}

// clrscr, clreol and delline: which cells (counted from the buffer's first, row after row)
// become blank, whether they take the stored colours, and where the cursor ends.
const int keepAttributes = -1;

struct BlankingCase {
    const char* name;
    int width, height;
    int cursorX, cursorY;
    std::function<void()> operation;
    int firstBlank, blanks;
    int blankAttribute;  // keepAttributes: the blanked cells keep theirs
    int endX, endY;
};

void PrintTo(const BlankingCase& c, std::ostream* os) { *os << c.name; }

class Blanking : public ::testing::TestWithParam<BlankingCase> {};

TEST_P(Blanking, BlanksItsCellsAndNoOthers) {
    const BlankingCase& c = GetParam();
    ScreenBuffer& b = freshConsole(c.width, c.height);
    fillWithPattern(b);
    colours(1, 14);
    gotoxy(c.cursorX, c.cursorY);
    c.operation();

    int wrong = 0;
    for (int i = 0; i < b.width() * b.height(); ++i) {
        Cell want = patternCell(i);
        if (i >= c.firstBlank && i < c.firstBlank + c.blanks) {
            want.ch = ' ';
            if (c.blankAttribute != keepAttributes) want.attr = (uint16_t)c.blankAttribute;
        }
        Cell got = b.at(i % b.width(), i / b.width());
        if (got != want && wrong++ < 5)
            ADD_FAILURE() << "cell " << i % b.width() + 1 << ", " << i / b.width() + 1 << ": '"
                          << (char)got.ch << "' in " << got.attr << ", not '" << (char)want.ch
                          << "' in " << want.attr;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(wherex(), c.endX);
    EXPECT_EQ(wherey(), c.endY);
}

const BlankingCase blankingCases[] = {
    {"ClrscrOn80x25", 80, 25, 9, 5, clrscr, 0, 2000, 0x1E, 1, 1},
    // The clear covers the first 2000 cells: on 100 columns rows 1 to 20, the rest kept.
    {"ClrscrOn100Columns", 100, 30, 9, 5, clrscr, 0, 2000, 0x1E, 1, 1},
    {"ClrscrOnTallerBuffer", 80, 40, 9, 30, clrscr, 0, 2000, 0x1E, 1, 1},
    {"ClreolMidRow", 80, 25, 5, 3, clreol, 2 * 80 + 4, 76, keepAttributes, 5, 3},
    {"ClreolLastCell", 80, 25, 80, 25, clreol, 1999, 1, keepAttributes, 80, 25},
    {"ClreolOnWiderBuffer", 100, 30, 1, 30, clreol, 29 * 100, 100, keepAttributes, 1, 30},
    {"DellineMidScreen", 80, 25, 5, 3, delline, 2 * 80 + 4, 2000 - 164, keepAttributes, 5, 3},
    {"DellineOnWiderBuffer", 100, 30, 50, 10, delline, 9 * 100 + 49, 3000 - 949, keepAttributes, 50,
     10},
    {"DellineLastCell", 80, 25, 80, 25, delline, 1999, 1, keepAttributes, 80, 25},
};

INSTANTIATE_TEST_SUITE_P(Cases, Blanking, ::testing::ValuesIn(blankingCases),
                         [](const ::testing::TestParamInfo<BlankingCase>& info) {
                             return std::string(info.param.name);
                         });

// puttext into a buffer of dots, then _conio_gettext: the text read back, byte for byte (zero
// bytes too), and a few cells in and around the rectangle.
struct Probe {
    int x, y;  // 1-based
    char ch;
    uint16_t attr;
};

struct TextCase {
    const char* name;
    int width, height;
    bool put;
    int putLeft, putTop, putRight, putBottom;
    std::string text;
    int getLeft, getTop, getRight, getBottom;
    std::string readBack;
    std::vector<Probe> probes;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

const uint16_t dotAttribute = 0x1E;

class Rectangles : public ::testing::TestWithParam<TextCase> {};

TEST_P(Rectangles, RoundTripThroughTheBuffer) {
    const TextCase& c = GetParam();
    ScreenBuffer& b = freshConsole(c.width, c.height);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) b.setCell(x, y, Cell{'.', 0, dotAttribute});
    if (c.put) puttext(c.putLeft, c.putTop, c.putRight, c.putBottom, c.text.c_str());

    std::vector<char> text(2001 + 16, '#');
    EXPECT_EQ(_conio_gettext(c.getLeft, c.getTop, c.getRight, c.getBottom, text.data()), 1);
    EXPECT_EQ(std::string(text.data(), c.readBack.size() + 1), c.readBack + '\0');
    for (const Probe& p : c.probes) {
        EXPECT_EQ(b.at(p.x - 1, p.y - 1).ch, (uint8_t)p.ch) << "cell " << p.x << ", " << p.y;
        EXPECT_EQ(b.at(p.x - 1, p.y - 1).attr, p.attr) << "cell " << p.x << ", " << p.y;
    }
}

std::string dots(size_t n) { return std::string(n, '.'); }
std::string zeros(size_t n) { return std::string(n, '\0'); }
std::string digits(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += (char)('0' + i % 10);
    return s;
}

const TextCase textCases[] = {
    {"RoundTrip",
     80,
     25,
     true,
     1,
     1,
     3,
     2,
     "abcdef",
     1,
     1,
     3,
     2,
     "abcdef",
     {{3, 2, 'f', 7}, {4, 1, '.', dotAttribute}, {1, 3, '.', dotAttribute}}},
    // The rest of the rectangle is written as zero cells.
    {"ShortTextLeavesZeroCells",
     80,
     25,
     true,
     1,
     1,
     3,
     2,
     "abcd",
     1,
     1,
     3,
     2,
     "abcd" + zeros(2),
     {{1, 2, 'd', 7}, {2, 2, '\0', 0}, {3, 2, '\0', 0}, {4, 2, '.', dotAttribute}}},
    {"AwayFromTheCorner",
     80,
     25,
     true,
     10,
     5,
     12,
     6,
     "uvwxyz",
     9,
     5,
     13,
     6,
     ".uvw..xyz.",
     {{12, 6, 'z', 7}, {10, 7, '.', dotAttribute}}},
    {"BottomRightCorner",
     80,
     25,
     true,
     78,
     24,
     80,
     25,
     "abcdef",
     78,
     24,
     80,
     25,
     "abcdef",
     {{80, 25, 'f', 7}, {77, 25, '.', dotAttribute}}},
    {"PartlyOutsideTheBuffer",
     80,
     25,
     true,
     79,
     25,
     81,
     25,
     "abc",
     79,
     25,
     81,
     25,
     "ab" + zeros(1),
     {{79, 25, 'a', 7}, {80, 25, 'b', 7}}},
    {"OnAWiderBufferPastColumn80",
     100,
     25,
     true,
     85,
     2,
     87,
     3,
     "abcdef",
     84,
     2,
     88,
     3,
     ".abc..def.",
     {{87, 3, 'f', 7}, {85, 4, '.', dotAttribute}}},
    // Only the first 80 columns of a rectangle go through the transfer buffer.
    {"WiderThanTheTransferBuffer",
     100,
     25,
     true,
     1,
     1,
     90,
     1,
     digits(90),
     1,
     1,
     90,
     1,
     digits(80),
     {{80, 1, '9', 7}, {81, 1, '.', dotAttribute}}},
    {"TallerThanTheTransferBuffer", 80, 30, false, 0, 0, 0, 0, "", 2, 1, 2, 30, dots(25), {}},
    {"SingleCell", 80, 25, true, 5, 5, 5, 5, "z", 4, 5, 6, 5, ".z.", {{5, 5, 'z', 7}}},
    {"InvertedColumnsChangeNothing",
     80,
     25,
     true,
     3,
     1,
     1,
     1,
     "abc",
     3,
     1,
     1,
     1,
     "",
     {{1, 1, '.', dotAttribute}, {3, 1, '.', dotAttribute}}},
    {"InvertedRowsChangeNothing",
     80,
     25,
     true,
     1,
     3,
     3,
     1,
     "abc",
     1,
     3,
     3,
     1,
     "",
     {{1, 1, '.', dotAttribute}, {1, 3, '.', dotAttribute}}},
    {"ReadOutsideTheBufferGivesZeroBytes",
     80,
     25,
     false,
     0,
     0,
     0,
     0,
     "",
     81,
     1,
     83,
     2,
     zeros(6),
     {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Rectangles, ::testing::ValuesIn(textCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) {
                             return std::string(info.param.name);
                         });

// The colour operations: the attribute the console then writes in.
struct ColourCase {
    const char* name;
    std::function<void()> operations;
    uint16_t attribute;
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, SetTheAttributeTextIsWrittenIn) {
    const ColourCase& c = GetParam();
    ScreenBuffer& b = freshConsole(80, 25);
    colours(0, 7);
    c.operations();
    EXPECT_EQ(b.attribute(), c.attribute);
    b.write("x", 1);
    EXPECT_EQ(b.at(0, 0).attr, c.attribute);
}

const ColourCase colourCases[] = {
    {"BackgroundThenForeground", [] { colours(1, 14); }, 0x1E},
    {"ForegroundKeepsBackground",
     [] {
         textbackground(4);
         textcolor(2);
         textcolor(11);
     },
     0x4B},
    {"TextattrAsGiven", [] { textattr(0x4F); }, 0x4F},
    {"TextattrLeavesStoredColours",
     [] {
         colours(2, 3);
         textattr(0x4F);
         textcolor(5);
     },
     0x25},
    {"ForegroundCarriesIntoBackground", [] { textcolor(16); }, 0x10},
    {"Low16BitsOfTextattr", [] { textattr(0x12345); }, 0x2345},
};

INSTANTIATE_TEST_SUITE_P(Cases, Colours, ::testing::ValuesIn(colourCases),
                         [](const ::testing::TestParamInfo<ColourCase>& info) {
                             return std::string(info.param.name);
                         });

// The layer's colours as the program starts: grey on black, so that a first change of the
// background alone gives grey on that background. Seen in a process of its own, run afresh
// (a fork would inherit the colours the other cases left).
TEST(ConsoleOnHost, FirstBackgroundKeepsTheStartForeground) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ScreenBuffer& b = freshConsole(80, 25);
            textbackground(1);
            fprintf(stderr, "attribute 0x%02X\n", b.attribute());
            exit(0);
        },
        ::testing::ExitedWithCode(0), "attribute 0x17");
}

// _setcursortype on a hidden cursor: a size the console takes shows it at that size; one it
// refuses changes nothing.
struct CursorTypeCase {
    const char* name;
    int size;
    uint32_t cursorSize;
    bool visible;
};

void PrintTo(const CursorTypeCase& c, std::ostream* os) { *os << c.name; }

class CursorTypes : public ::testing::TestWithParam<CursorTypeCase> {};

TEST_P(CursorTypes, ShowTheCursorAtASizeTheConsoleTakes) {
    const CursorTypeCase& c = GetParam();
    ScreenBuffer& b = freshConsole(80, 25);
    ASSERT_TRUE(b.setCursorInfo(25, false));
    _setcursortype(c.size);
    EXPECT_EQ(b.cursorSize(), c.cursorSize);
    EXPECT_EQ(b.cursorVisible(), c.visible);
}

const CursorTypeCase cursorTypeCases[] = {
    {"Half", 50, 50, true},
    {"Smallest", 1, 1, true},
    {"WholeCell", 100, 100, true},
    {"ZeroRefused", 0, 25, false},
    {"PastWholeRefused", 101, 25, false},
    {"NegativeRefused", -1, 25, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, CursorTypes, ::testing::ValuesIn(cursorTypeCases),
                         [](const ::testing::TestParamInfo<CursorTypeCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
