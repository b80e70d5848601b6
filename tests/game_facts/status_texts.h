// The texts the game prints at the top of the screen on every pass of its loop, and where; and
// the Enter listing of the dots under them. Every test that reads or expects them takes them
// from here.
#ifndef DOTGOLD_TEST_STATUS_TEXTS_H
#define DOTGOLD_TEST_STATUS_TEXTS_H

#include <string>
#include <vector>

#include "placements.h"

// How far a game has got, as its status texts show it.
struct Progress {
    int dots;
    bool gold;
    int score;
};

struct PlacedText {
    Cell at;  // where its first character goes
    std::string text;
};

// The three status texts in the order the game prints them: the score on row 1 from column
// 50, the dots collected on row 1 from column 1, the gold on row 2 from column 1.
std::vector<PlacedText> statusTexts(Progress progress);
// Each of them alone.
std::string scoreText(int score);
std::string dotsText(int dots);
std::string goldText(bool gold);
// The status texts of a game that has collected nothing.
const Progress atStart{0, false, 0};

// The Enter listing: "dot N Xpos: x" on row 2N + 2 and "dot N Ypos: y" below it, for N = 1..3.
std::vector<PlacedText> listing(const Placements& field);
std::string listingLine(int dot, char axis, int value);

// What the game prints, as an output that is no terminal gets it (no console call takes effect
// there): the set-up's area marker, dots and gold; and a pass's status texts and player, each
// with its newline.
std::string printedSetUp();
std::string printedPass(Progress progress);

// The field's cells the status texts cover while the score has one digit.
bool underStatusText(Cell c);

#endif
