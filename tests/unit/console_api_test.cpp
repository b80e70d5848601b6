// The rectangle copies of the Windows console functions on the host's own screen buffer, with
// the results Windows gives, each region of the table read and written: a read reports the
// region cut to what the caller's array holds from its origin, even where it then fails; a
// write that cannot be made leaves the region as the caller gave it; the cells copied are
// exactly the ones of the region reported, each to or from its own element of the array.
#include <gtest/gtest.h>
#include <stdint.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "windows_api/memory_console.h"

namespace {

using console_host::freshConsole;
using console_host::noConsole;

enum class Direction { read, write };
enum class Handle { console, redirected, stray };

// What a call gives back: its result and the region it reports.
struct Outcome {
    BOOL result;
    SMALL_RECT reported;
};

// One region asked of a handle with an array, read and written.
struct RegionCase {
    const char* name;
    Handle handle;
    COORD size;
    COORD origin;
    SMALL_RECT asked;
    Outcome read;
    Outcome write;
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

// The call in one direction: its result and region as the case says, and the cells copied
// exactly those of the region reported, each to or from its own element.
void checkCopy(const RegionCase& c, Direction direction) {
    const Outcome& want = direction == Direction::read ? c.read : c.write;
    HANDLE handle = handleOf(c.handle);
    console_host::ScreenBuffer& b = freshConsole(80, 25);
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) b.setCell(x, y, bufferCell(x, y));
    // An empty array still has an address, as a caller's would.
    std::vector<CHAR_INFO> cells(std::max((size_t)c.size.X * c.size.Y, (size_t)1));
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = arrayElement(i);

    SMALL_RECT region = c.asked;
    BOOL result = direction == Direction::read
                      ? ReadConsoleOutputA(handle, cells.data(), c.size, c.origin, &region)
                      : WriteConsoleOutputA(handle, cells.data(), c.size, c.origin, &region);
    EXPECT_EQ(result, want.result);
    EXPECT_EQ(region.Left, want.reported.Left);
    EXPECT_EQ(region.Top, want.reported.Top);
    EXPECT_EQ(region.Right, want.reported.Right);
    EXPECT_EQ(region.Bottom, want.reported.Bottom);

    // The cells copied: those of the region reported on success, none on failure. Cell (x, y)
    // pairs with the element as far from the origin as the cell is from the asked corner.
    const bool copied = result && c.asked.Left <= c.asked.Right && c.asked.Top <= c.asked.Bottom;
    int wrong = 0;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            long long ex = c.origin.X + (x - c.asked.Left), ey = c.origin.Y + (y - c.asked.Top);
            bool paired = copied && inRegion(want.reported, x, y) && ex >= 0 && ey >= 0 &&
                          ex < c.size.X && ey < c.size.Y;
            size_t element = paired ? (size_t)(ey * c.size.X + ex) : 0;
            if (direction == Direction::write) {
                console_host::Cell expected = bufferCell(x, y);
                if (paired)
                    expected = console_host::Cell{(uint8_t)cells[element].Char.AsciiChar, 0,
                                                  cells[element].Attributes};
                if (b.at(x, y) != expected && wrong++ < 5)
                    ADD_FAILURE() << "cell (" << x << ", " << y << ")";
            } else if (paired) {
                console_host::Cell expected = bufferCell(x, y);
                if (((uint8_t)cells[element].Char.AsciiChar != expected.ch ||
                     cells[element].Attributes != expected.attr) &&
                    wrong++ < 5)
                    ADD_FAILURE() << "element " << element << " for cell (" << x << ", " << y
                                  << ")";
                cells[element] = arrayElement(element);  // read: checked, and put back
            }
        }
    if (direction == Direction::read)
        for (size_t i = 0; i < cells.size(); ++i)
            if ((cells[i].Char.AsciiChar != arrayElement(i).Char.AsciiChar ||
                 cells[i].Attributes != arrayElement(i).Attributes) &&
                wrong++ < 5)
                ADD_FAILURE() << "element " << i << " written, but no cell of the region pairs "
                              << "with it";
    EXPECT_EQ(wrong, 0);
}

class Regions : public ::testing::TestWithParam<RegionCase> {};

TEST_P(Regions, GiveWindowsResultsAndCopyTheCellsReported) {
    {
        SCOPED_TRACE("ReadConsoleOutputA");
        checkCopy(GetParam(), Direction::read);
    }
    {
        SCOPED_TRACE("WriteConsoleOutputA");
        checkCopy(GetParam(), Direction::write);
    }
}

const Handle C = Handle::console;
const Handle redirected = Handle::redirected;
const Handle stray = Handle::stray;
const BOOL T = TRUE;
const BOOL F = FALSE;

// Each region with what a read and a write of it give back.
const RegionCase regionCases[] = {
    // clang-format off
    // name, handle                     size      origin    asked
    //   read                        write
    {"Inside", C,                       {23, 17}, {2, 3},   {10, 7, 15, 11},
         {T, {10, 7, 15, 11}},       {T, {10, 7, 15, 11}}},
    {"PartlyOutsideBuffer", C,          {80, 25}, {0, 0},   {75, 20, 90, 30},
         {T, {75, 20, 79, 24}},      {T, {75, 20, 79, 24}}},
    {"LeftOfAndAboveBuffer", C,         {80, 25}, {0, 0},   {-5, -3, 2, 2},
         {T, {0, 0, 2, 2}},          {T, {0, 0, 2, 2}}},
    {"CutToArray", C,                   {6, 17},  {2, 3},   {10, 7, 15, 11},
         {T, {10, 7, 13, 11}},       {T, {10, 7, 13, 11}}},
    {"OriginInLastElement", C,          {23, 17}, {22, 16}, {10, 7, 15, 11},
         {T, {10, 7, 10, 7}},        {T, {10, 7, 10, 7}}},
    // Nothing of the region is in the buffer: a read fails, a write has written all there was.
    {"WhollyRightOfBuffer", C,          {23, 17}, {2, 3},   {200, 7, 211, 8},
         {F, {200, 7, 211, 8}},      {T, {200, 7, 211, 8}}},
    {"WhollyBelowBuffer", C,            {23, 17}, {2, 3},   {10, 30, 15, 31},
         {F, {10, 30, 15, 31}},      {T, {10, 30, 15, 31}}},
    // An inverted region fails; a read reports it cut to the array, a write as it was given.
    {"InvertedLeftAndRight", C,         {23, 17}, {2, 3},   {15, 7, 10, 11},
         {F, {15, 7, 10, 11}},       {F, {15, 7, 10, 11}}},
    {"InvertedTopAndBottom", C,         {23, 17}, {2, 3},   {10, 11, 15, 7},
         {F, {10, 11, 15, 7}},       {F, {10, 11, 15, 7}}},
    {"InvertedBottomPastBuffer", C,     {80, 25}, {0, 0},   {15, 7, 10, 40},
         {F, {15, 7, 10, 31}},       {F, {15, 7, 10, 40}}},
    // An origin outside the array fails: a read reports an empty region (its bottom above its
    // top), a write the region as it was given.
    {"OriginXPastArray", C,             {6, 17},  {6, 3},   {10, 7, 15, 11},
         {F, {10, 7, 15, 6}},        {F, {10, 7, 15, 11}}},
    {"OriginYPastArray", C,             {23, 3},  {2, 3},   {10, 7, 15, 11},
         {F, {10, 7, 15, 6}},        {F, {10, 7, 15, 11}}},
    {"EmptyArray", C,                   {0, 0},   {0, 0},   {10, 7, 15, 11},
         {F, {10, 7, 15, 6}},        {F, {10, 7, 15, 11}}},
    // A handle that is not the console fails, but only once the region is cut to the array.
    {"RedirectedOutput", redirected,    {6, 17},  {2, 3},   {10, 7, 15, 11},
         {F, {10, 7, 13, 11}},       {F, {10, 7, 13, 11}}},
    {"StrayHandle", stray,              {6, 17},  {2, 3},   {10, 7, 15, 11},
         {F, {10, 7, 13, 11}},       {F, {10, 7, 13, 11}}},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Cases, Regions, ::testing::ValuesIn(regionCases),
                         [](const ::testing::TestParamInfo<RegionCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
