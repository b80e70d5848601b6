// The readers the terminal tests see the screen through: tmux's capture with escape codes, the
// PPM of a screenshot, and the cells of a window. A table each.
#include <gtest/gtest.h>

#include "cell_grid.h"
#include "image.h"
#include "pane_capture.h"

namespace {

// One row of the capture table: the tmux text, the cell read from it, and what that cell should
// hold.
struct CaptureCase {
    const char* name;
    const char* capture;
    int x, y;  // the cell looked at, 0-based
    const char* glyph;
    // Colours are console numbers, or `none` where no code set them.
    int fg, bg;
    bool bold;
};
// Lets gtest print a failing case by its name instead of its raw escape bytes.
void PrintTo(const CaptureCase& c, std::ostream* os) { *os << c.name; }

const int none = PaneCell::terminalDefault;
// The expected colours trace the mapping from ANSI to console numbering. SGR 31 is ANSI red (1),
// which the console counts as 4; 44 is ANSI blue (4), which becomes 1. 93 is bright yellow (3 +
// 8), which becomes 14, and 104 becomes 9. In the 256-colour form, 12 is one of the first sixteen
// and gives 9, while 200 lies beyond them and gives 100.
const CaptureCase captureCases[] = {
    {"NoCodeIsTheTerminalsOwn", "ab\n", 1, 0, "b", none, none, false},
    {"RedAndBlueTradePlaces", "\x1b[31m\x1b[44mx\n", 0, 0, "x", 4, 1, false},
    {"BrightCodes", "\x1b[93m\x1b[104mx\n", 0, 0, "x", 14, 9, false},
    {"CodesHoldIntoTheNextRow", "\x1b[37m\x1b[40mab\ncd\n", 1, 1, "d", 7, 0, false},
    {"BoldAndItsEnd", "\x1b[1m\x1b[37ma\x1b[22mb\n", 0, 0, "a", 7, none, true},
    {"BoldEnded", "\x1b[1m\x1b[37ma\x1b[22mb\n", 1, 0, "b", 7, none, false},
    {"DefaultsAgain", "\x1b[37m\x1b[40ma\x1b[39m\x1b[49mb\n", 1, 0, "b", none, none, false},
    {"ResetClearsAll", "\x1b[1;97;41ma\x1b[0mb\n", 1, 0, "b", none, none, false},
    {"OneOfThe256AsItsSixteen", "\x1b[38;5;12m\x1b[48;5;0mx\n", 0, 0, "x", 9, 0, false},
    {"OneBeyondTheSixteen", "\x1b[38;5;200mx\n", 0, 0, "x", 100, none, false},
    {"AUtf8CharacterIsOneCell",
     "\xe2\x98\xba"
     "b\n",
     1, 0, "b", none, none, false},
    {"BlanksToTheRowsEnd", "a\n", 79, 0, " ", none, none, false},
};

class PaneCaptureReading : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(PaneCaptureReading, GivesTheCellsTextAndColours) {
    const CaptureCase& c = GetParam();
    PaneCapture p = readPaneCapture(c.capture, 80);
    // Checks that the row exists before at() indexes it.
    ASSERT_GT(p.rows.size(), (size_t)c.y);
    const PaneCell& cell = p.at(c.x, c.y);
    EXPECT_EQ(cell.glyph, c.glyph);
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
    EXPECT_EQ(cell.bold, c.bold);
}

// Each test is named after its case, so every name must be unique and usable as a gtest name.
INSTANTIATE_TEST_SUITE_P(Codes, PaneCaptureReading, ::testing::ValuesIn(captureCases),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PaneCaptureReading, KeepsEveryCodeInOrder) {
    // The combined 1;37 is split into two entries, and each parameter is kept in the order it
    // came.
    EXPECT_EQ(readPaneCapture("\x1b[1;37m\x1b[40ma\x1b[39mb\n", 80).codes,
              (std::vector<int>{1, 37, 40, 39}));
}

struct PpmCase {
    const char* name;
    std::string bytes;
    bool valid;
};
void PrintTo(const PpmCase& c, std::ostream* os) { *os << c.name; }

// Two pixels of three bytes each. The explicit length of 6 keeps the whole byte string.
const std::string twoPixels = std::string("\x01\x02\x03\xfa\xfb\xfc", 6);
// CutShort lacks the last pixel byte. A maxval of 65535 means two bytes per sample, which the
// reader refuses. P3 is the ASCII form and is not read.
const PpmCase ppmCases[] = {
    {"Plain", "P6\n2 1\n255\n" + twoPixels, true},
    {"CommentAsImageMagickWrites", "P6\n#xwdump\n2 1\n255\n" + twoPixels, true},
    {"CutShort", "P6\n2 1\n255\n" + twoPixels.substr(0, 5), false},
    {"SixteenBitSamples", "P6\n2 1\n65535\n" + twoPixels + twoPixels, false},
    {"NotBinary", "P3\n2 1\n255\n1 2 3 250 251 252\n", false},
};

class PpmReading : public ::testing::TestWithParam<PpmCase> {};

TEST_P(PpmReading, ReadsTheBinaryPixelsOrNothing) {
    const PpmCase& c = GetParam();
    std::optional<Image> image = Image::fromPpm(c.bytes);
    ASSERT_EQ(image.has_value(), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(image->width(), 2);
    EXPECT_EQ(image->height(), 1);
    EXPECT_EQ(image->at(0, 0), (Rgb{1, 2, 3}));
    EXPECT_EQ(image->at(1, 0), (Rgb{250, 251, 252}));
    // A valid image written back with toPpm and read again must equal itself.
    EXPECT_EQ(Image::fromPpm(image->toPpm()).value(), *image);
}

INSTANTIATE_TEST_SUITE_P(Files, PpmReading, ::testing::ValuesIn(ppmCases),
                         [](const ::testing::TestParamInfo<PpmCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CellGrid, PlacesCellsInTheWindowAndRefusesPartCells) {
    // 800 by 500 pixels over 80 by 25 cells gives cells 10 wide and 20 tall. Cell (80,25) is
    // 1-based, so it starts 79*10 = 790 and 24*20 = 480 pixels in from the corner.
    std::optional<CellGrid> g = cellGrid(Rect{5, 7, 800, 500}, 80, 25);
    ASSERT_TRUE(g);
    Rect c = g->cell(Cell{80, 25});
    EXPECT_EQ(c.x, 5 + 790);
    EXPECT_EQ(c.y, 7 + 480);
    EXPECT_EQ(c.w, 10);
    EXPECT_EQ(c.h, 20);
    // Twenty-three cells of width 10 make 230 pixels.
    EXPECT_EQ(g->cells(Cell{1, 24}, 23).w, 230);
    // A window with a border, or a font of another size, has no whole cells: the test says so.
    EXPECT_FALSE(cellGrid(Rect{0, 0, 804, 504}, 80, 25));
}

TEST(ImagePixels, MostCommonColourAndTheOthers) {
    // A row of black, grey and black pixels: black is the most common colour and one pixel differs
    // from it.
    Image i(3, 1, {0, 0, 0, 9, 9, 9, 0, 0, 0});
    EXPECT_EQ(i.mostCommon(Rect{0, 0, 3, 1}), black);
    EXPECT_EQ(i.countOther(Rect{0, 0, 3, 1}, black), 1);
    EXPECT_EQ(i.crop(Rect{1, 0, 1, 1}).at(0, 0), (Rgb{9, 9, 9}));
}

}  // namespace
