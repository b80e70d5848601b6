// The burst the gold sets off, and what it leaves on the console's screen buffer while its
// prompt waits for a key: the shades printed from the top-left corner on, each one colour on
// from the one before (0 to 15, then 0 again), then the prompt and its newline in the colour of
// the last shade. The buffer scrolls as they fill it; every buffer the tests play on is too
// small to hold them all, so nothing drawn before the burst is left.
#ifndef DOTGOLD_TEST_BURST_H
#define DOTGOLD_TEST_BURST_H

#include <string>

#include "cell.h"
#include "characters.h"

const int burstShades = 3200;
const int burstColours = 16;
const std::string burstPrompt = "Congrats, Press any key";
const int burstPromptColour = 15;

// The burst on a console screen buffer of cols x rows.
class BurstOnScreen {
public:
    explicit BurstOnScreen(int cols = 80, int rows = 25);

    // What the burst left at c (1-based): a shade in its colour, a character of the prompt in
    // the prompt's colour, or a blank (colour -1).
    struct Left {
        unsigned char character;
        int colour;
    };
    Left at(Cell c) const;
    // The colour of the shade at c, or -1 where c holds none.
    int shadeColour(Cell c) const;
    // Rows 1 to this one hold shades from edge to edge.
    int shadeRows() const;
    // Where the prompt begins.
    Cell promptAt() const;

private:
    // What was printed at c: the shades from 0, the prompt's characters after them.
    long printedAt(Cell c) const;

    int cols_;
    // The line of the printed text that the buffer's top row holds, lines counted from the
    // burst's first.
    long topLine_;
};

#endif
