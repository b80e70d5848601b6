// The rectangle copies of the Windows console functions on the host's own screen buffer, with
// the results Windows gives: the region first cut to what the caller's array holds from its
// origin and reported back so even where the call then fails, the cells copied exactly the
// ones of the region reported, each to or from its own element of the array.
#include <gtest/gtest.h>
#include <stdint.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "memory_console_host.h"

namespace {

enum class Direction { read, write };
enum class Handle { console, redirected, stray };

struct RegionCase {
    const char* name;
    Direction direction;
    Handle handle;
    COORD size;
    COORD origin;
    SMALL_RECT asked;
    BOOL result;
    SMALL_RECT reported;
};

void PrintTo(const RegionCase& c, std::ostream* os) { *os << c.name; }

// Every cell and every element different from each other, and from one another's.
console_host::Cell bufferCell(int x, int y) {
    return console_host::Cell{(uint8_t)('a' + (x + y) % 26), 0, (uint16_t)(0x100 + y * 80 + x)};
}
CHAR_INFO arrayElement(size_t i) {
    CHAR_INFO e;
    e.Char.UnicodeChar = 0;
    e.Char.AsciiChar = (CHAR)('A' + i % 26);
    e.Attributes = (WORD)(0x8000 + i);
    return e;
}

// The handle, as the program would get it; the console behind standard output is set up
// afresh after.
HANDLE handleOf(Handle h) {
    switch (h) {
    case Handle::console: freshConsole(80, 25); return GetStdHandle(STD_OUTPUT_HANDLE);
    // Standard output asked for while no console is behind it: a file's handle.
    case Handle::redirected: noConsole(); return GetStdHandle(STD_OUTPUT_HANDLE);
    case Handle::stray: return (HANDLE)(uintptr_t)0x1234;
    }
    return nullptr;
}

bool inRegion(const SMALL_RECT& r, int x, int y) {
    return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
}

class Regions : public ::testing::TestWithParam<RegionCase> {};

TEST_P(Regions, GiveWindowsResultsAndCopyTheCellsReported) {
    const RegionCase& c = GetParam();
    HANDLE handle = handleOf(c.handle);
    console_host::ScreenBuffer& b = freshConsole(80, 25);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) b.setCell(x, y, bufferCell(x, y));
    // An empty array still has an address, as a caller's would.
    std::vector<CHAR_INFO> cells(std::max((size_t)c.size.X * c.size.Y, (size_t)1));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = arrayElement(i);

    SMALL_RECT region = c.asked;
    BOOL result = c.direction == Direction::read
                      ? ReadConsoleOutputA(handle, cells.data(), c.size, c.origin, &region)
                      : WriteConsoleOutputA(handle, cells.data(), c.size, c.origin, &region);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(region.Left, c.reported.Left);
    EXPECT_EQ(region.Top, c.reported.Top);
    EXPECT_EQ(region.Right, c.reported.Right);
    EXPECT_EQ(region.Bottom, c.reported.Bottom);

    // The cells copied: those of the region reported on success, none on failure. Cell (x, y)
    // pairs with the element as far from the origin as the cell is from the asked corner.
    const bool copied = result && c.asked.Left <= c.asked.Right && c.asked.Top <= c.asked.Bottom;
    int wrong = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            long long ex = c.origin.X + (x - c.asked.Left), ey = c.origin.Y + (y - c.asked.Top);
            bool paired = copied && inRegion(c.reported, x, y) && ex >= 0 && ey >= 0 &&
                          ex < c.size.X && ey < c.size.Y;
            size_t element = paired ? (size_t)(ey * c.size.X + ex) : 0;
            if (c.direction == Direction::write) {
                console_host::Cell want = bufferCell(x, y);
                if (paired)
                    want = console_host::Cell{(uint8_t)cells[element].Char.AsciiChar, 0,
                                              cells[element].Attributes};
                if (b.at(x, y) != want && wrong++ < 5)
                    ADD_FAILURE() << "cell (" << x << ", " << y << ")";
            } else if (paired) {
                console_host::Cell want = bufferCell(x, y);
                if (((uint8_t)cells[element].Char.AsciiChar != want.ch ||
                     cells[element].Attributes != want.attr) &&
                    wrong++ < 5)
                    ADD_FAILURE() << "element " << element << " for cell (" << x << ", " << y
                                  << ")";
                cells[element] = arrayElement(element);  // read: checked, and put back
            }
        }
    if (c.direction == Direction::read)
        for (size_t i = 0; i < cells.size(); ++i)
            if ((cells[i].Char.AsciiChar != arrayElement(i).Char.AsciiChar ||
                 cells[i].Attributes != arrayElement(i).Attributes) &&
                wrong++ < 5)
                ADD_FAILURE() << "element " << i << " written, but no cell of the region pairs "
                              << "with it";
    EXPECT_EQ(wrong, 0);
}

const Direction R = Direction::read;
const Direction W = Direction::write;
const Handle console = Handle::console;

const RegionCase regionCases[] = {
    {"ReadInside", R, console, {23, 17}, {2, 3}, {10, 7, 15, 11}, TRUE, {10, 7, 15, 11}},
    {"ReadPartlyOutsideBuffer",
     R,
     console,
     {80, 25},
     {0, 0},
     {75, 20, 90, 30},
     TRUE,
     {75, 20, 79, 24}},
    {"ReadLeftOfAndAboveBuffer", R, console, {80, 25}, {0, 0}, {-5, -3, 2, 2}, TRUE, {0, 0, 2, 2}},
    {"ReadCutToArray", R, console, {6, 17}, {2, 3}, {10, 7, 15, 11}, TRUE, {10, 7, 13, 11}},
    {"ReadOriginInLastElement",
     R,
     console,
     {23, 17},
     {22, 16},
     {10, 7, 15, 11},
     TRUE,
     {10, 7, 10, 7}},
    {"ReadWhollyOutsideBuffer",
     R,
     console,
     {23, 17},
     {2, 3},
     {200, 7, 211, 8},
     FALSE,
     {200, 7, 211, 8}},
    {"ReadInverted", R, console, {23, 17}, {2, 3}, {15, 7, 10, 11}, FALSE, {15, 7, 10, 11}},
    // Windows reports an origin outside the array as an empty region: its bottom above its top.
    {"ReadOriginOutsideArray", R, console, {23, 3}, {2, 3}, {10, 7, 15, 11}, FALSE, {10, 7, 15, 6}},
    {"ReadEmptyArray", R, console, {0, 0}, {0, 0}, {10, 7, 15, 11}, FALSE, {10, 7, 15, 6}},
    // A handle that is not the console fails, but only once the region is cut to the array.
    {"ReadRedirectedOutput",
     R,
     Handle::redirected,
     {6, 17},
     {2, 3},
     {10, 7, 15, 11},
     FALSE,
     {10, 7, 13, 11}},
    {"ReadStrayHandle", R, Handle::stray, {6, 17}, {2, 3}, {10, 7, 15, 11}, FALSE, {10, 7, 13, 11}},

    {"WriteInside", W, console, {23, 17}, {2, 3}, {10, 7, 15, 11}, TRUE, {10, 7, 15, 11}},
    {"WritePartlyOutsideBuffer",
     W,
     console,
     {80, 25},
     {0, 0},
     {75, 20, 90, 30},
     TRUE,
     {75, 20, 79, 24}},
    {"WriteLeftOfAndAboveBuffer", W, console, {80, 25}, {0, 0}, {-5, -3, 2, 2}, TRUE, {0, 0, 2, 2}},
    {"WriteCutToArray", W, console, {6, 17}, {2, 3}, {10, 7, 15, 11}, TRUE, {10, 7, 13, 11}},
    // Nothing of the region is in the buffer: nothing to write, and the write has succeeded.
    {"WriteWhollyRightOfBuffer",
     W,
     console,
     {23, 17},
     {2, 3},
     {200, 7, 211, 8},
     TRUE,
     {200, 7, 211, 8}},
    {"WriteWhollyBelowBuffer",
     W,
     console,
     {23, 17},
     {2, 3},
     {10, 30, 15, 31},
     TRUE,
     {10, 30, 15, 31}},
    {"WriteInverted", W, console, {23, 17}, {2, 3}, {10, 11, 15, 7}, FALSE, {10, 11, 15, 7}},
    {"WriteOriginOutsideArray",
     W,
     console,
     {23, 3},
     {2, 3},
     {10, 7, 15, 11},
     FALSE,
     {10, 7, 15, 6}},
    {"WriteRedirectedOutput",
     W,
     Handle::redirected,
     {6, 17},
     {2, 3},
     {10, 7, 15, 11},
     FALSE,
     {10, 7, 13, 11}},
    {"WriteStrayHandle",
     W,
     Handle::stray,
     {6, 17},
     {2, 3},
     {10, 7, 15, 11},
     FALSE,
     {10, 7, 13, 11}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Regions, ::testing::ValuesIn(regionCases),
                         [](const ::testing::TestParamInfo<RegionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
