/*
 * Pixel checks on an xterm screenshot, made cell by cell through CellGrid. They check that undrawn
 * cells are pure black, that a run of text has enough ink to be seen, and which colour a console
 * colour's burst shades come out in. The checks return a message for the test's failure, or "",
 * and the colour reader returns the winning colour.
 */
#include "xterm_checks.h"

#include <map>

#include "burst.h"

std::string fieldIsBlack(const Image& shot, const CellGrid& grid, const Cells& drawn) {
    std::string found;
    int cells = 0;
    for (int y = 1; y <= grid.rows; ++y)
        for (int x = 1; x <= grid.cols; ++x) {
            if (drawn.has(Cell{x, y})) continue;
            const Rect r = grid.cell(Cell{x, y});
            const int other = shot.countOther(r, black);
            if (other == 0) continue;
            // Every bad cell is counted, but only the first 8 are described, which keeps the
            // message readable.
            if (++cells <= 8)
                found += "cell " + std::to_string(x) + "," + std::to_string(y) + ": " +
                         std::to_string(other) + " pixels not black, mostly " +
                         describe(shot.mostCommon(r)) + "\n";
        }
    if (cells == 0) return "";
    return std::to_string(cells) + " empty cells of the field are not black:\n" + found;
}

std::string textStandsOut(const Image& shot, const CellGrid& grid, Cell at, int length) {
    const Rect beside = grid.cell(Cell{at.x + length, at.y});
    const Rgb around = shot.mostCommon(beside);
    // The cell after the text must be wholly black, so the ink counted next is measured against a
    // known background.
    if (around != black || shot.countOther(beside, around) != 0)
        return "the cell after the text is not all black: mostly " + describe(around);
    const Rect text = grid.cells(at, length);
    const int ink = shot.countOther(text, around);
    // A line of text inks about a fifth of its cells; one drawn in the colour around it, none.
    if (ink * 10 < text.w * text.h)
        return "only " + std::to_string(ink) + " of the text's " + std::to_string(text.w * text.h) +
               " pixels differ from the black around it";
    return "";
}

Rgb burstShadeColour(const Image& shot, const CellGrid& grid, int colour, CellReader read) {
    std::map<uint32_t, int> votes;
    const BurstOnScreen burst;
    for (int y = 1; y <= burst.shadeRows(); ++y)
        for (int x = 1; x <= 80; ++x) {
            if (burst.shadeColour(Cell{x, y}) != colour) continue;
            Rgb c = read(shot, grid, Cell{x, y});
            // The colour is packed into 24 bits to serve as a map key: r 0x12, g 0x34, b 0x56
            // gives 0x123456.
            ++votes[(uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b];
        }
    // Only a strictly larger count wins, so a tie goes to the smallest packed value.
    auto most = votes.begin();
    for (auto v = votes.begin(); v != votes.end(); ++v)
        if (v->second > most->second) most = v;
    return Rgb{(uint8_t)(most->first >> 16), (uint8_t)(most->first >> 8), (uint8_t)most->first};
}
