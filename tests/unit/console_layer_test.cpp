// The console layer makes exactly the console calls each operation stands for, in order and with
// their arguments, and keeps the rectangle operations inside their transfer buffer.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "recording_console_api.h"

namespace {

using Calls = std::vector<std::string>;

// One table row: the case's test name, the layer calls it makes, and the console calls those must
// come out as, each formatted as the recording shows it.
struct CallCase {
    const char* name;
    std::function<void()> operations;
    Calls expected;
};

// Lets gtest print a failing case by its name instead of dumping the lambda's bytes.
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

// Each case starts from the colours the program starts with; the layer's stored colours are
// private, so the cases put them back through its own calls.
void startColours() {
    textbackground(0);
    textcolor(7);
}

class ConsoleCalls : public ::testing::TestWithParam<CallCase> {};

// Clearing the record after startColours keeps its two attribute calls out of every expected list.
// The cursor at {9, 4} is what clreol, delline, wherex and wherey read back, so wherex gives 10
// and wherey gives 5.
TEST_P(ConsoleCalls, MakesExactlyItsCalls) {
    recording.reset();
    startColours();
    recording.calls.clear();
    recording.info.dwCursorPosition = {9, 4};
    GetParam().operations();
    EXPECT_EQ(recording.consoleCalls(), GetParam().expected);
}

// Worked numbers: gotoxy(70000, -3) subtracts one to get 69999, minus 65536 is 4463.
// textbackground(1) over foreground 7 gives 1*16+7=23, and textcolor(14) then gives 16+14=30.
// textbackground(4096) gives 65536+7, whose low 16 bits are 7. textattr(0x12345) keeps
// 0x2345=9029. clreol from column 9 fills 80-9=71 cells. delline fills 2000-(4*80+9)=1671.
const CallCase callCases[] = {
    {"GotoxyHome", [] { gotoxy(1, 1); }, {"SetConsoleCursorPosition(out, {0, 0})"}},
    {"GotoxyUntestedColumnZero", [] { gotoxy(0, 5); }, {"SetConsoleCursorPosition(out, {-1, 4})"}},
    {"GotoxyLow16Bits", [] { gotoxy(70000, -3); }, {"SetConsoleCursorPosition(out, {4463, -4})"}},
    {"BackgroundThenForeground",
     [] {
         textbackground(1);
         textcolor(14);
     },
     {"SetConsoleTextAttribute(out, 23)", "SetConsoleTextAttribute(out, 30)"}},
    {"TextattrLeavesStoredColours",
     [] {
         textattr(0x4F);
         textcolor(2);
     },
     {"SetConsoleTextAttribute(out, 79)", "SetConsoleTextAttribute(out, 2)"}},
    {"ForegroundCarriesIntoBackground",
     [] { textcolor(16); },
     {"SetConsoleTextAttribute(out, 16)"}},
    {"AttributeIsLow16BitsOfSum",
     [] {
         textbackground(4096);
         textcolor(-1);
     },
     {"SetConsoleTextAttribute(out, 7)", "SetConsoleTextAttribute(out, 65535)"}},
    {"TextattrLow16Bits", [] { textattr(0x12345); }, {"SetConsoleTextAttribute(out, 9029)"}},
    {"ClrscrInStartColours",
     [] { clrscr(); },
     {"FillConsoleOutputAttribute(out, 7, 2000, {0, 0})",
      "FillConsoleOutputCharacterA(out, ' ', 2000, {0, 0})",
      "SetConsoleCursorPosition(out, {0, 0})"}},
    {"ClrscrInStoredColours",
     [] {
         textbackground(1);
         textcolor(14);
         clrscr();
     },
     {"SetConsoleTextAttribute(out, 23)", "SetConsoleTextAttribute(out, 30)",
      "FillConsoleOutputAttribute(out, 30, 2000, {0, 0})",
      "FillConsoleOutputCharacterA(out, ' ', 2000, {0, 0})",
      "SetConsoleCursorPosition(out, {0, 0})"}},
    {"ClreolFromColumnTen",
     [] { clreol(); },
     {"GetConsoleScreenBufferInfo(out)", "FillConsoleOutputCharacterA(out, ' ', 71, {9, 4})",
      "SetConsoleCursorPosition(out, {9, 4})"}},
    {"DellineToEndOfBuffer",
     [] { delline(); },
     {"GetConsoleScreenBufferInfo(out)", "FillConsoleOutputCharacterA(out, ' ', 1671, {9, 4})",
      "SetConsoleCursorPosition(out, {9, 4})"}},
    {"SetCursorTypeVisible", [] { _setcursortype(25); }, {"SetConsoleCursorInfo(out, {25, 1})"}},
    {"Wherexy",
     [] {
         EXPECT_EQ(wherex(), 10);
         EXPECT_EQ(wherey(), 5);
     },
     {"GetConsoleScreenBufferInfo(out)", "GetConsoleScreenBufferInfo(out)"}},
    {"Puttext",
     [] { puttext(1, 1, 3, 2, "abcd"); },
     {"WriteConsoleOutputA(out, {80, 25}, {0, 0}, {0, 0, 2, 1})"}},
    {"Gettext",
     [] {
         char text[7];
         EXPECT_EQ(_conio_gettext(2, 3, 4, 4, text), 1);
     },
     {"ReadConsoleOutputA(out, {80, 25}, {0, 0}, {1, 2, 3, 3})", "lstrcpyA(text, \"\")"}},
    {"InvertedRectanglePassedOn",
     [] { puttext(3, 2, 1, 1, "abcd"); },
     {"WriteConsoleOutputA(out, {80, 25}, {0, 0}, {2, 1, 0, 0})"}},
    {"OversizedRectangleCutToTransferBuffer",
     [] { puttext(1, 1, 200, 90, ""); },
     {"WriteConsoleOutputA(out, {80, 25}, {0, 0}, {0, 0, 79, 24})"}},
};

// Names each instantiated test after its case, so the names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Operations, ConsoleCalls, ::testing::ValuesIn(callCases),
                         [](const ::testing::TestParamInfo<CallCase>& info) {
                             return std::string(info.param.name);
                         });

// With no buffer information each of the four operations makes only its query. The clears write
// nothing, and the positions fall back to 1, 1.
TEST(ConsoleWithoutBufferInformation, ClearsNothingAndReportsHome) {
    recording.reset();
    recording.infoAvailable = false;
    clreol();
    delline();
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    EXPECT_EQ(recording.consoleCalls(), Calls(4, "GetConsoleScreenBufferInfo(out)"));
}

// Visits x = 1, 14, 27, ..., 79 on rows 1, 7, 13, 19, 25, corners included, to check the 1-based
// to 0-based conversion both ways.
TEST(ConsoleCursor, WherexyGiveBackEveryGotoxy) {
    recording.reset();
    for (int y = 1; y <= 25; y += 6) {
        for (int x = 1; x <= 80; x += 13) {
            gotoxy(x, y);
            EXPECT_EQ(wherex(), x);
            EXPECT_EQ(wherey(), y);
        }
    }
}

// Gathers count characters of row y from column from, 0-based, so a row can be compared as a
// string.
std::string rowOf(int y, int from, int count) {
    std::string s;
    for (int x = from; x < from + count; ++x) s += recording.cell(x, y).Char.AsciiChar;
    return s;
}

// The row strings hold embedded zero bytes, read by index, so each must be three bytes long.
struct PutCase {
    const char* name;
    const char* text;
    const char* row0;  // columns 1..3 of row 1 afterwards
    const char* row1;  // columns 1..3 of row 2 afterwards
};

void PrintTo(const PutCase& c, std::ostream* os) {
    *os << c.name << ": " << ::testing::PrintToString(c.text);
}

class Puttext : public ::testing::TestWithParam<PutCase> {};

// Text cells are light grey on black; the rest of the rectangle becomes zero cells.
TEST_P(Puttext, ReplacesTheWholeRectangle) {
    recording.reset();
    textcolor(14);
    puttext(1, 1, 3, 2, GetParam().text);
    for (int y = 0; y < 2; ++y) {
        const char* expected = y == 0 ? GetParam().row0 : GetParam().row1;
        for (int x = 0; x < 3; ++x) {
            const CHAR_INFO& c = recording.cell(x, y);
            EXPECT_EQ(c.Char.AsciiChar, expected[x]) << "column " << x + 1 << " row " << y + 1;
            EXPECT_EQ(c.Attributes, expected[x] ? 7 : 0) << "column " << x + 1 << " row " << y + 1;
        }
    }
    // Column 4 must keep the reset content, showing the write stopped at the rectangle's right
    // edge.
    EXPECT_EQ(recording.cell(3, 0).Char.AsciiChar, ' ') << "outside the rectangle";
    // Stored colours outlive the test, so they are put back for the cases that follow.
    startColours();
}

const PutCase putCases[] = {
    {"FourCharacters", "abcd", "abc", "d\0\0"},
    {"Empty", "", "\0\0\0", "\0\0\0"},
    {"LongerThanRectangle", "abcdefghij", "abc", "def"},
    {"NewlineIsOrdinary", "a\nbcd", "a\nb", "cd\0"},
};

INSTANTIATE_TEST_SUITE_P(Texts, Puttext, ::testing::ValuesIn(putCases),
                         [](const ::testing::TestParamInfo<PutCase>& info) {
                             return std::string(info.param.name);
                         });

// The X fill makes any byte gettext leaves unwritten show up. Six cells become "abcd", two zero
// cells follow, then the terminator.
TEST(Gettext, ReadsBackWhatPuttextWrote) {
    recording.reset();
    puttext(1, 1, 3, 2, "abcd");
    char text[7];
    memset(text, 'X', sizeof text);
    EXPECT_EQ(_conio_gettext(1, 1, 3, 2, text), 1);
    EXPECT_EQ(std::string(text, 7), std::string("abcd\0\0\0", 7));
    EXPECT_STREQ(text, "abcd");
}

// An inverted rectangle writes only the terminator, so text[0] is the only byte checked.
TEST(Gettext, InvertedRectangleGivesEmptyText) {
    recording.reset();
    char text[4] = {'X', 'X', 'X', 'X'};
    EXPECT_EQ(_conio_gettext(3, 1, 1, 1, text), 1);
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(_conio_gettext(1, 3, 1, 1, text), 1);
    EXPECT_EQ(text[0], 0);
}

// Fills a stretch of stack with a marker, so that a transfer buffer that is not cleared would
// show it.
__attribute__((noinline)) void dirtyTheStack() {
    // volatile keeps the stores from being dropped, and noinline gives the marker its own frame
    // below the caller's.
    volatile char junk[64 * 1024];
    for (size_t i = 0; i < sizeof junk; ++i) junk[i] = 'Z';
}

// On the 10x5 screen, 'q' and 'r' sit in the last two columns of the last row. The read from (9,5)
// to (11,6) covers them, one column past the edge and one row below it.
TEST(Gettext, CellsTheConsoleDidNotDeliverAreZero) {
    recording.reset(10, 5);
    recording.cell(8, 4).Char.AsciiChar = 'q';
    recording.cell(9, 4).Char.AsciiChar = 'r';
    char text[3 * 2 + 1];

    // Partly outside the screen: the last row and the third column lie beyond it.
    dirtyTheStack();
    _conio_gettext(9, 5, 11, 6, text);
    EXPECT_EQ(std::string(text, 7), std::string("qr\0\0\0\0\0", 7));

    // A read that delivers nothing.
    recording.readsDeliver = false;
    dirtyTheStack();
    _conio_gettext(1, 1, 3, 2, text);
    EXPECT_EQ(std::string(text, 7), std::string(7, '\0'));
}

// A rectangle larger than the transfer buffer reads and writes only the first 80 columns and
// 25 rows; the text keeps the layout of the caller's rectangle.
TEST(OversizedRectangle, StaysInsideTransferBufferAndText) {
    // The 120x40 screen is larger than the 80x25 cut, so the limit tested is the transfer buffer,
    // not the screen. Screen row 2 gets text[100..179] because the caller's 100-column stride is
    // kept.
    recording.reset(120, 40);
    const int width = 100, height = 30;
    std::string text;
    for (int i = 0; i < width * height; ++i) text += (char)('A' + i % 26);
    puttext(1, 1, width, height, text.c_str());
    EXPECT_EQ(rowOf(0, 0, 80), text.substr(0, 80));
    EXPECT_EQ(rowOf(1, 0, 80), text.substr(100, 80));
    EXPECT_EQ(recording.cell(80, 0).Char.AsciiChar, ' ') << "column 81 is beyond the buffer";
    EXPECT_EQ(recording.cell(0, 25).Char.AsciiChar, ' ') << "row 26 is beyond the buffer";

    // The extra 16 '#' bytes guard the end. Text read back is packed 80 wide, so the terminator
    // lands at index 80*25=2000.
    std::vector<char> back(width * height + 1 + 16, '#');
    EXPECT_EQ(_conio_gettext(1, 1, width, height, back.data()), 1);
    EXPECT_EQ(std::string(back.data(), 80), text.substr(0, 80));
    EXPECT_EQ(std::string(back.data() + 80, 80), text.substr(100, 80));
    EXPECT_EQ(back[80 * 25], 0);
    EXPECT_EQ(back[80 * 25 + 1], '#') << "written past the cut rectangle";
}

}  // namespace
