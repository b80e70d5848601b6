// The screen buffer keeps the Windows console's semantics: fills that run on across rows and
// stop at the buffer's end, refused calls outside it, processed text output, and a window that
// follows the cursor.
#include "windows_console/screen_buffer.h"

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "burst.h"
#include "characters.h"

using console_host::Rect;
using console_host::ScreenBuffer;

namespace {

// Reads each cell's character across the full width, then cuts trailing blanks so that expected
// rows can leave out their padding. A row of nothing but blanks comes back as an empty string.
std::string rowText(const ScreenBuffer& b, int y) {
    std::string s;
    for (int x = 0; x < b.width(); ++x) s += (char)b.at(x, y).ch;
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Counts the cells holding ch over every row and column. In a fresh 132 x 50 buffer all 6600 cells
// are blanks.
int countChars(const ScreenBuffer& b, uint8_t ch) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) n += b.at(x, y).ch == ch;
    return n;
}

// Asking for 10 x 3 still gives 80 x 25, so a requested size below that is raised to it, while 132
// x 50 is kept as asked.
TEST(ScreenBuffer, StartsBlankInStartColoursAtLeastConsoleSize) {
    ScreenBuffer small(10, 3);
    EXPECT_EQ(small.width(), 80);
    EXPECT_EQ(small.height(), 25);
    ScreenBuffer b(132, 50);
    EXPECT_EQ(b.width(), 132);
    EXPECT_EQ(b.height(), 50);
    EXPECT_EQ(countChars(b, ' '), 132 * 50);
    // The far corner is checked, so the start attribute 7 must reach the last cell and not only
    // the first.
    EXPECT_EQ(b.at(131, 49).attr, 7);
    EXPECT_EQ(b.cursor().x, 0);
    EXPECT_EQ(b.cursor().y, 0);
}

// One fill call and what it must do: the buffer's size, the start cell, the count asked for,
// whether the call is accepted and how many cells it reports written.
struct FillCase {
    const char* name;
    int width, height;
    int x, y;
    uint32_t count;
    bool accepted;
    uint32_t written;
    int firstCell;  // index of the first filled cell, row after row
};

// Lets gtest print a failing case by its name rather than by its raw bytes.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class Fill : public ::testing::TestWithParam<FillCase> {};

// Both fills set count cells from the start on and nothing else; the character fill keeps the
// attributes and the attribute fill the characters.
TEST_P(Fill, RunsOnAcrossRowsAndStopsAtTheEnd) {
    const FillCase& c = GetParam();
    // Each fill runs on a fresh buffer, so the character pass cannot leave marks that the
    // attribute pass would see.
    for (bool characters : {true, false}) {
        ScreenBuffer b(c.width, c.height);
        // Preset to a value no case expects, so even a refused call must set the count, to 0 in
        // every refused case, for the check to pass.
        uint32_t written = 12345;
        bool ok = characters ? b.fillCharacter('#', c.count, c.x, c.y, &written)
                             : b.fillAttribute(0x1E, c.count, c.x, c.y, &written);
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(written, c.written);
        // Walks the buffer as one run of cells, row after row: index i is column i % width of row
        // i / width, so in an 80-wide buffer i = 318 is (78, 3).
        for (int i = 0; i < c.width * c.height; ++i) {
            const auto& cell = b.at(i % c.width, i / c.width);
            // The filled cells are exactly the half-open range of written cells from firstCell;
            // every other cell must still hold a blank in attribute 7.
            bool filled = i >= c.firstCell && i < c.firstCell + (int)c.written;
            EXPECT_EQ(cell.ch, characters && filled ? '#' : ' ') << "cell " << i;
            EXPECT_EQ(cell.attr, !characters && filled ? 0x1E : 7) << "cell " << i;
        }
    }
}

// StopsAtEndOfBuffer starts at 24 * 80 + 70 = 1990 of 2000 cells, so only 10 are written although
// the count is the largest uint32_t. ScreenOf100IsTwentyRows writes its 2000 cells as 20 rows of
// 100. NothingToFill leaves firstCell at 0, since written is 0 and no cell is checked as filled.
const FillCase fillCases[] = {
    {"ScreenOf80", 80, 25, 0, 0, 2000, true, 2000, 0},
    {"ScreenOf100IsTwentyRows", 100, 25, 0, 0, 2000, true, 2000, 0},
    {"TallScreenFromMiddle", 80, 40, 40, 10, 2000, true, 2000, 10 * 80 + 40},
    {"RunsIntoNextRow", 80, 25, 78, 3, 5, true, 5, 3 * 80 + 78},
    {"StopsAtEndOfBuffer", 80, 25, 70, 24, 4294967295u, true, 10, 24 * 80 + 70},
    {"NothingToFill", 80, 25, 5, 5, 0, true, 0, 0},
    {"RefusedLeftOfBuffer", 80, 25, -1, 0, 10, false, 0, 0},
    {"RefusedRightOfBuffer", 80, 25, 80, 0, 10, false, 0, 0},
    {"RefusedBelowBuffer", 80, 25, 0, 25, 10, false, 0, 0},
};

// The generator names each instance after its case, so names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Fill, ::testing::ValuesIn(fillCases),
                         [](const ::testing::TestParamInfo<FillCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(ScreenBuffer, CursorOutsideIsRefusedAndStays) {
    ScreenBuffer b(80, 25);
    EXPECT_TRUE(b.setCursor(79, 24));
    // The last pair holds the extremes of 16-bit coordinates. After each refusal the cursor must
    // still be on the corner it was placed on.
    for (auto p : {std::pair<int, int>{-1, 0}, {0, -1}, {80, 0}, {0, 25}, {-32768, 32767}}) {
        EXPECT_FALSE(b.setCursor(p.first, p.second));
        EXPECT_EQ(b.cursor().x, 79);
        EXPECT_EQ(b.cursor().y, 24);
    }
}

// Size 100 with a hidden cursor is accepted. Sizes 0 and 101 are refused and change neither the
// size nor the visibility, which stays false although the refused calls asked for true.
TEST(ScreenBuffer, CursorInfoOutsideOneToHundredIsRefused) {
    ScreenBuffer b(80, 25);
    EXPECT_TRUE(b.setCursorInfo(100, false));
    EXPECT_FALSE(b.cursorVisible());
    EXPECT_FALSE(b.setCursorInfo(0, true));
    EXPECT_FALSE(b.setCursorInfo(101, true));
    EXPECT_EQ(b.cursorSize(), 100u);
    EXPECT_FALSE(b.cursorVisible());
}

struct OutputCase {
    const char* name;
    int startX, startY;
    std::string text;
    std::vector<std::pair<int, std::string>> rows;  // row, its text with trailing blanks cut
    // Where the cursor must stand after the write.
    int cursorX, cursorY;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class Output : public ::testing::TestWithParam<OutputCase> {};

TEST_P(Output, IsProcessedLikeTheConsole) {
    const OutputCase& c = GetParam();
    ScreenBuffer b(80, 25);
    // Each case starts from its own cursor on an 80 x 25 buffer, and only the rows listed are
    // compared.
    b.setCursor(c.startX, c.startY);
    b.write(c.text.data(), c.text.size());
    for (const auto& row : c.rows)
        EXPECT_EQ(rowText(b, row.first), row.second) << "row " << row.first;
    EXPECT_EQ(b.cursor().x, c.cursorX);
    EXPECT_EQ(b.cursor().y, c.cursorY);
}

// In TabToNextMultipleOfEight, 'a' leaves the cursor on column 1, the tab takes it to 8, and 'b'
// lands there, leaving the cursor on 9. In BackspaceStopsAtColumnOne, the first backspace stays on
// column 0; "ab" and two backspaces bring the cursor back to 0, and 'c' overwrites 'a'.
// LastColumnMovesCursorOn writes its tenth w on column 79, and the cursor is already on row 3. In
// ScrollsAtBottom, the newline on row 24 moves "bottom" up to row 23.
const OutputCase outputCases[] = {
    {"PlainText", 49, 0, "Score: 0", {{0, std::string(49, ' ') + "Score: 0"}}, 57, 0},
    {"NewlineGoesToColumnOneOfNextRow", 4, 9, "\x01\n", {{9, "    \x01"}}, 0, 10},
    {"CarriageReturn", 0, 0, "abc\rX", {{0, "Xbc"}}, 1, 0},
    {"BackspaceStopsAtColumnOne", 0, 0, "\bab\b\bc", {{0, "cb"}}, 1, 0},
    {"TabToNextMultipleOfEight", 0, 0, "a\tb", {{0, "a       b"}}, 9, 0},
    {"ControlGlyphsAreCharacters", 0, 0, "\x01\x02\x1b", {{0, "\x01\x02\x1b"}}, 3, 0},
    {"LastColumnMovesCursorOn",
     70,
     2,
     std::string(10, 'w'),
     {{2, std::string(70, ' ') + std::string(10, 'w')}},
     0,
     3},
    {"WrapsAtRightEdge", 78, 2, "abcd", {{2, std::string(78, ' ') + "ab"}, {3, "cd"}}, 2, 3},
    {"ScrollsAtBottom", 0, 24, "bottom\nnext", {{23, "bottom"}, {24, "next"}}, 4, 24},
    {"NewlineOnLastRowScrolls",
     0,
     0,
     "top" + std::string(24, '\n') + "\n",
     {{0, ""}, {23, ""}, {24, ""}},
     0,
     24},
};

INSTANTIATE_TEST_SUITE_P(Cases, Output, ::testing::ValuesIn(outputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& info) {
                             return std::string(info.param.name);
                         });

// The cursor starts on the bottom row, so the newline after 'x' scrolls: 'x' ends on row 23 in
// 0x1E, and the fresh bottom row takes 0x1E, not 7.
TEST(ScreenBuffer, TextTakesCurrentAttributeAndScrolledRowsTakeItToo) {
    ScreenBuffer b(80, 25);
    b.setAttribute(0x1E);
    b.setCursor(0, 24);
    b.write("x\n", 2);
    EXPECT_EQ(b.at(0, 23).ch, 'x');
    EXPECT_EQ(b.at(0, 23).attr, 0x1E);
    EXPECT_EQ(b.at(1, 23).attr, 7) << "cells not written keep theirs";
    EXPECT_EQ(b.at(40, 24).attr, 0x1E);
}

// The gold's burst, printed from the top-left corner on as the game prints it (its shades one
// colour on from the one before, then its prompt and newline), fills many more rows than the
// 80 x 25 buffer has: the buffer scrolls, keeps the burst's last rows as the game's tests know
// them, and the cursor stands on a fresh bottom row.
TEST(ScreenBuffer, LongOutputScrollsAndKeepsTheLastRows) {
    ScreenBuffer b(80, 25);
    // Each shade is one byte written in its own call, after the attribute is set to i %
    // burstColours, so the colour steps on by one per shade and wraps.
    for (int i = 0; i < burstShades; ++i) {
        b.setAttribute((uint16_t)(i % burstColours));
        const char shade = (char)shadeCharacter;
        b.write(&shade, 1);
    }
    // The prompt's newline is what leaves the cursor on column 0 of the bottom row.
    const std::string prompt = burstPrompt + "\n";
    b.write(prompt.data(), prompt.size());
    EXPECT_EQ(b.cursor().x, 0);
    EXPECT_EQ(b.cursor().y, 24);
    // BurstOnScreen counts columns and rows from 1, so its cell (x, y) is compared with the
    // buffer's (x - 1, y - 1).
    const BurstOnScreen burst(80, 25);
    // Counts every mismatch but reports only the first five, so one shift in the picture does not
    // flood the output while the final check still fails.
    int wrong = 0;
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) {
            const BurstOnScreen::Left want = burst.at(Cell{x, y});
            const auto& cell = b.at(x - 1, y - 1);
            // A blank's colour cannot be seen.
            if ((cell.ch != want.character || (want.colour >= 0 && cell.attr != want.colour)) &&
                wrong++ < 5)
                ADD_FAILURE() << "cell (" << x << "," << y << "): " << (int)cell.ch << " in "
                              << cell.attr << ", not " << (int)want.character << " in "
                              << want.colour;
        }
    EXPECT_EQ(wrong, 0);
}

// What a frame may pass over: after each way the buffer has of changing, the rows marked as
// written since, and none other. A row left unmarked would keep its old picture on the
// terminal.
struct MarkCase {
    const char* name;
    // A captureless lambda, so it can be stored as a plain function pointer in the table.
    void (*change)(ScreenBuffer& b);
    std::vector<int> rows;  // written; all of them where `every`
    // When set, every row must be marked and rows is left empty.
    bool every;
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

class Marks : public ::testing::TestWithParam<MarkCase> {};

TEST_P(Marks, AreOnTheRowsWrittenAndNoOthers) {
    const MarkCase& c = GetParam();
    // The cursor at (78, 5) is chosen so that two characters reach the last column and a third
    // wraps into row 6.
    ScreenBuffer b(80, 25);
    b.setCursor(78, 5);
    // The count before the change. writtenSince(y, before) then tells whether row y was written
    // after it, so marks from building the buffer and placing the cursor do not count.
    uint64_t before = ScreenBuffer::writeCount();
    c.change(b);
    for (int y = 0; y < b.height(); ++y) {
        // A row must be marked when every is set or when the row is listed; any other row must be
        // unmarked.
        bool want = c.every || std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
        EXPECT_EQ(b.writtenSince(y, before), want) << "row " << y;
    }
}

// A file-scope sink for the fills' counts, since the lambdas may not capture a local.
uint32_t written;
// FillOnAcrossRows starts at 2 * 80 + 70 = 230 and ends at 329, touching rows 2, 3 and 4.
// FillOfColoursToTheEnd starts at 1840 and is cut to the 160 cells of rows 23 and 24. The controls
// in ControlsThatDrawNothing move the cursor and ring the bell but mark no row, while scrolling,
// clearing and growing mark them all.
const MarkCase markCases[] = {
    {"OneCell",
     [](ScreenBuffer& b) {
         // Writes one cell, at column 3 of row 4, so only row 4 may be marked.
         b.setCell(3, 4, console_host::Cell{'x', 0, 7});
     },
     {4},
     false},
    {"FillOnAcrossRows",
     [](ScreenBuffer& b) { b.fillCharacter('-', 100, 70, 2, &written); },
     {2, 3, 4},
     false},
    {"FillOfColoursToTheEnd",
     [](ScreenBuffer& b) { b.fillAttribute(0x1E, 5000, 0, 23, &written); },
     {23, 24},
     false},
    {"FillOfNone", [](ScreenBuffer& b) { b.fillCharacter('-', 0, 0, 2, &written); }, {}, false},
    {"FillRefused", [](ScreenBuffer& b) { b.fillCharacter('-', 9, 80, 2, &written); }, {}, false},
    {"TextToTheLastColumn", [](ScreenBuffer& b) { b.write("ab", 2); }, {5}, false},
    {"TextWrapping", [](ScreenBuffer& b) { b.write("abc", 3); }, {5, 6}, false},
    {"Tab", [](ScreenBuffer& b) { b.write("\t", 1); }, {5}, false},
    {"ControlsThatDrawNothing", [](ScreenBuffer& b) { b.write("\r\b\a\n", 4); }, {}, false},
    {"TextScrolling",
     [](ScreenBuffer& b) {
         // A newline on the bottom row scrolls, which moves every row's content.
         b.setCursor(0, 24);
         b.write("\n", 1);
     },
     {},
     true},
    {"Clear", [](ScreenBuffer& b) { b.clear(); }, {}, true},
    {"Growing", [](ScreenBuffer& b) { b.growTo(100, 30); }, {}, true},
    {"CursorColoursAndWindow",
     [](ScreenBuffer& b) {
         b.setCursor(1, 1);
         b.setAttribute(0x1E);
         b.setCursorInfo(50, false);
         b.setWindowSize(40, 10);
     },
     {},
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, Marks, ::testing::ValuesIn(markCases),
                         [](const ::testing::TestParamInfo<MarkCase>& info) {
                             return std::string(info.param.name);
                         });

// The bell leaves all 2000 cells blank. takeBell reports it once and then reads false until
// another bell rings.
TEST(ScreenBuffer, BellRingsOnceAndChangesNoCell) {
    ScreenBuffer b(80, 25);
    b.write("\a", 1);
    EXPECT_EQ(countChars(b, ' '), 2000);
    EXPECT_TRUE(b.takeBell());
    EXPECT_FALSE(b.takeBell());
}

// The attribute is set after the text, so the clear uses 15 for all 3000 cells of the 100 x 30
// buffer and sends the cursor home.
TEST(ScreenBuffer, ClearBlanksEverythingInCurrentAttribute) {
    ScreenBuffer b(100, 30);
    b.write("hello", 5);
    b.setAttribute(15);
    b.clear();
    EXPECT_EQ(countChars(b, ' '), 3000);
    EXPECT_EQ(b.at(99, 29).attr, 15);
    EXPECT_EQ(b.cursor().x, 0);
    EXPECT_EQ(b.cursor().y, 0);
}

TEST(ScreenBuffer, GrowsKeepingContentAndNeverShrinks) {
    ScreenBuffer b(80, 25);
    b.setCursor(79, 24);
    b.write("z", 1);  // also moves the cursor on: it scrolls
    b.setCursor(10, 5);
    b.write("kept", 4);
    // Growing keeps each cell at the same coordinates, and the new cells come in attribute 7.
    b.growTo(120, 40);
    EXPECT_EQ(b.width(), 120);
    EXPECT_EQ(b.height(), 40);
    EXPECT_EQ(rowText(b, 5), std::string(10, ' ') + "kept");
    EXPECT_EQ(rowText(b, 23), std::string(79, ' ') + "z");
    EXPECT_EQ(b.at(119, 39).attr, 7);
    // A smaller size is ignored: the buffer stays 120 x 40, and the cursor stays just after
    // "kept", on column 14 of row 5.
    b.growTo(60, 20);
    EXPECT_EQ(b.width(), 120);
    EXPECT_EQ(b.height(), 40);
    EXPECT_EQ(b.cursor().x, 14);
    EXPECT_EQ(b.cursor().y, 5);
}

// What a program does that may move the console window: a cursor placement, text output, a
// clear, or the terminal taking a new size.
struct WindowStep {
    // For place the fields are the cell, and for resize they are the new columns and rows; text is
    // set only for write.
    enum Kind { place, write, clear, resize } kind;
    int x, y;  // the cell placed on, or the new size
    const char* text;
};
// Builders, so that the case table reads as a list of steps.
WindowStep placeOn(int x, int y) { return {WindowStep::place, x, y, nullptr}; }
WindowStep print(const char* text) { return {WindowStep::write, 0, 0, text}; }
WindowStep clearAll() { return {WindowStep::clear, 0, 0, nullptr}; }
WindowStep resizeTo(int cols, int rows) { return {WindowStep::resize, cols, rows, nullptr}; }

struct WindowCase {
    const char* name;
    int width, height;  // the buffer
    int cols, rows;     // the window it starts with, on the top-left cell
    std::vector<WindowStep> steps;
    Rect window;  // where the window ends
};

class Window : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Window, FollowsTheCursorByTheLeastMovement) {
    const WindowCase& c = GetParam();
    ScreenBuffer b(c.width, c.height);
    // The window starts on the top-left cell, in the size the case gives, before any step.
    b.setWindowSize(c.cols, c.rows);
    for (const WindowStep& s : c.steps) {
        switch (s.kind) {
        case WindowStep::place: b.setCursor(s.x, s.y); break;
        case WindowStep::write: b.write(s.text, strlen(s.text)); break;
        case WindowStep::clear: b.clear(); break;
        case WindowStep::resize: b.setWindowSize(s.x, s.y); break;
        }
    }
    // The whole window is compared, then checked to hold the cursor whatever the case.
    Rect w = b.window();
    EXPECT_EQ(w.left, c.window.left);
    EXPECT_EQ(w.top, c.window.top);
    EXPECT_EQ(w.right, c.window.right);
    EXPECT_EQ(w.bottom, c.window.bottom);
    // Wherever the window is, the cursor is in it.
    EXPECT_TRUE(b.cursor().x >= w.left && b.cursor().x <= w.right && b.cursor().y >= w.top &&
                b.cursor().y <= w.bottom);
}

// 100 lines of text: the last one leaves the cursor on the buffer's bottom row.
const std::string hundredLines = [] {
    // Each of the 100 lines ends in a newline, so the 25-row buffer scrolls many times and the
    // cursor ends on column 0 of the bottom row.
    std::string s;
    for (int i = 0; i < 100; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}();

// In CursorRightOfIt, a 40-wide window on columns 0 to 39 moves right by 6 to hold column 45. In
// CursorAboveAndLeftOfAMovedWindow, the window on columns 40 to 79 and rows 15 to 24 moves to put
// (5, 3) on its top-left corner. In ResizeKeepsItsPlaceWithinTheBuffer, a 60 x 20 window from (40,
// 15) would run past column 79 and row 24, so it is pulled back to start at (20, 5). An asked size
// larger than the buffer is cut to 80 x 25.
const WindowCase windowCases[] = {
    {"StartsAsLargeAsTheBuffer", 80, 25, 80, 25, {placeOn(79, 24)}, {0, 0, 79, 24}},
    {"AtMostAsLargeAsTheBuffer", 80, 25, 100, 30, {placeOn(79, 24)}, {0, 0, 79, 24}},
    {"CursorInsideLeavesItWhereItIs", 80, 25, 40, 10, {placeOn(10, 5)}, {0, 0, 39, 9}},
    {"CursorRightOfIt", 80, 25, 40, 10, {placeOn(45, 5)}, {6, 0, 45, 9}},
    {"CursorBelowIt", 80, 25, 40, 10, {placeOn(10, 12)}, {0, 3, 39, 12}},
    {"CursorInTheFarCorner", 80, 25, 40, 10, {placeOn(79, 24)}, {40, 15, 79, 24}},
    {"CursorInsideAMovedWindow",
     80,
     25,
     40,
     10,
     {placeOn(79, 24), placeOn(50, 20)},
     {40, 15, 79, 24}},
    {"CursorAboveAndLeftOfAMovedWindow",
     80,
     25,
     40,
     10,
     {placeOn(79, 24), placeOn(5, 3)},
     {5, 3, 44, 12}},
    {"RefusedPlacementMovesNothing",
     80,
     25,
     40,
     10,
     {placeOn(45, 5), placeOn(80, 30)},
     {6, 0, 45, 9}},
    // The game's status text at column 50 runs out of a 40-column window; its newline takes
    // the cursor back to column 1, and the window with it.
    {"TextRunningOutOfItOnTheRight",
     80,
     25,
     40,
     12,
     {placeOn(49, 0), print("Score: 0")},
     {18, 0, 57, 11}},
    {"TextThenNewlineBackToTheLeft",
     80,
     25,
     40,
     12,
     {placeOn(49, 0), print("Score: 0\n")},
     {0, 0, 39, 11}},
    {"TextScrollingTheBufferKeepsItAtTheBottom",
     80,
     25,
     80,
     10,
     {print(hundredLines.c_str())},
     {0, 15, 79, 24}},
    // Least movement at every step: down to row 20, then up to row 5, leaves row 5 on top.
    {"EveryPlacementMovesItOnFromWhereItWas",
     80,
     25,
     80,
     12,
     {placeOn(0, 20), placeOn(0, 5)},
     {0, 5, 79, 16}},
    {"ClearTakesItHome", 80, 25, 40, 10, {placeOn(79, 24), clearAll()}, {0, 0, 39, 9}},
    {"ResizeKeepsItsPlaceWithinTheBuffer",
     80,
     25,
     40,
     10,
     {placeOn(79, 24), resizeTo(60, 20)},
     {20, 5, 79, 24}},
    {"ResizeBringsItToTheCursor", 80, 25, 40, 10, {placeOn(0, 9), resizeTo(1, 1)}, {0, 9, 0, 9}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Window, ::testing::ValuesIn(windowCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(info.param.name);
                         });

// A region asked of the 80 x 25 buffer, the size of the caller's cell array and the origin within
// it, and the part the clip must give when the call is accepted.
struct ClipCase {
    const char* name;
    Rect region;
    int cellsWidth, cellsHeight, originX, originY;
    bool accepted;
    Rect part;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class Clip : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clip, KeepsWhatLiesInBufferAndArray) {
    const ClipCase& c = GetParam();
    ScreenBuffer b(80, 25);
    // Preset to a value no case expects, so an accepted call must write every field; a refused
    // call is not checked.
    Rect part = {-7, -7, -7, -7};
    EXPECT_EQ(b.clipRegion(c.region, c.cellsWidth, c.cellsHeight, c.originX, c.originY, &part),
              c.accepted);
    if (c.accepted) {
        EXPECT_EQ(part.left, c.part.left);
        EXPECT_EQ(part.top, c.part.top);
        EXPECT_EQ(part.right, c.part.right);
        EXPECT_EQ(part.bottom, c.part.bottom);
    }
}

// OriginInsideArray uses a 10 x 5 array from (8, 3), which has room for 2 x 2 cells, so the region
// is cut to {0, 0, 1, 1}. HugeRegion is cut by the buffer, not the array, to {0, 0, 79, 24}.
const ClipCase clipCases[] = {
    {"Inside", {1, 2, 3, 3}, 80, 25, 0, 0, true, {1, 2, 3, 3}},
    {"PartlyOutsideBuffer", {75, 20, 90, 30}, 80, 25, 0, 0, true, {75, 20, 79, 24}},
    {"LeftOfBuffer", {-5, -5, 2, 2}, 80, 25, 0, 0, true, {0, 0, 2, 2}},
    {"ArrayNarrowerThanRegion", {0, 0, 79, 24}, 10, 5, 0, 0, true, {0, 0, 9, 4}},
    {"OriginInsideArray", {0, 0, 79, 24}, 10, 5, 8, 3, true, {0, 0, 1, 1}},
    {"Inverted", {3, 0, 1, 0}, 80, 25, 0, 0, false, {}},
    {"OriginOutsideArray", {0, 0, 1, 1}, 80, 25, 80, 0, false, {}},
    {"WhollyOutside", {100, 0, 120, 5}, 80, 25, 0, 0, false, {}},
    {"HugeRegion", {0, 0, 32767, 32767}, 32767, 32767, 0, 0, true, {0, 0, 79, 24}},
    // The buffer's first cell would land 32768 elements into the array, past its end.
    {"ExtremesMissTheArray", {-32768, -32768, 32767, 32767}, 32767, 32767, 0, 0, false, {}},
    {"EmptyArray", {0, 0, 1, 1}, 0, 0, 0, 0, false, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Clip, ::testing::ValuesIn(clipCases),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                             return std::string(info.param.name);
                         });

// The cut to the caller's array alone, as the console reports it whatever follows.
struct CutCase {
    const char* name;
    Rect region;
    int cellsWidth, cellsHeight, originX, originY;
    bool originInArray;
    Rect reported;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class Cut : public ::testing::TestWithParam<CutCase> {};

// cutToArray changes the region in place and returns whether the origin lies in the array; the
// region is checked in both outcomes.
TEST_P(Cut, KeepsWhatTheArrayHoldsFromItsOrigin) {
    const CutCase& c = GetParam();
    // A copy, since the case table is const.
    Rect region = c.region;
    EXPECT_EQ(console_host::cutToArray(&region, c.cellsWidth, c.cellsHeight, c.originX, c.originY),
              c.originInArray);
    EXPECT_EQ(region.left, c.reported.left);
    EXPECT_EQ(region.top, c.reported.top);
    EXPECT_EQ(region.right, c.reported.right);
    EXPECT_EQ(region.bottom, c.reported.bottom);
}

// ArrayNarrower has 6 columns and an origin on column 2, so 4 columns fit and the right edge
// becomes 10 + 4 - 1 = 13. ArrayShorter has 5 rows from row 3, so 2 rows fit and the bottom
// becomes 8. The cut leaves an inverted region as it is and does not check the buffer. An origin
// outside the array sets the bottom to the top less one, 6, and leaves the other edges unchanged.
const CutCase cutCases[] = {
    {"ArrayHoldsIt", {10, 7, 15, 11}, 23, 17, 2, 3, true, {10, 7, 15, 11}},
    {"ArrayNarrower", {10, 7, 15, 11}, 6, 17, 2, 3, true, {10, 7, 13, 11}},
    {"ArrayShorter", {10, 7, 15, 11}, 23, 5, 2, 3, true, {10, 7, 15, 8}},
    {"OriginOnLastElement", {10, 7, 15, 11}, 23, 17, 22, 16, true, {10, 7, 10, 7}},
    {"OutsideTheBufferStillCut", {200, 7, 211, 8}, 6, 17, 2, 3, true, {200, 7, 203, 8}},
    {"InvertedStaysInverted", {15, 11, 10, 7}, 23, 17, 2, 3, true, {15, 11, 10, 7}},
    // An origin outside the array leaves nothing: an empty region, its bottom above its top.
    {"OriginBelowArray", {10, 7, 15, 11}, 23, 3, 2, 3, false, {10, 7, 15, 6}},
    {"OriginRightOfArray", {10, 7, 15, 11}, 23, 17, 23, 0, false, {10, 7, 15, 6}},
    {"NegativeOrigin", {10, 7, 15, 11}, 23, 17, -1, 0, false, {10, 7, 15, 6}},
    {"EmptyArray", {10, 7, 15, 11}, 0, 0, 0, 0, false, {10, 7, 15, 6}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Cut, ::testing::ValuesIn(cutCases),
                         [](const ::testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
