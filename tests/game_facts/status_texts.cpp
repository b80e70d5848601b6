/*
 * Builds the status texts and the Enter listing as placed strings, and the bytes the game writes
 * where no console call takes effect. printedPass and underStatusText both take their texts from
 * statusTexts, so a change to a text or its place reaches all three.
 */
#include "status_texts.h"

#include "characters.h"

std::string scoreText(int score) { return "Score: " + std::to_string(score); }
std::string dotsText(int dots) { return "items.numberOfDots = " + std::to_string(dots); }
std::string goldText(bool gold) { return std::string("Have gold == ") + (gold ? "1" : "0"); }

std::vector<PlacedText> statusTexts(Progress progress) {
    return {
        {{50, 1}, scoreText(progress.score)},
        {{1, 1}, dotsText(progress.dots)},
        {{1, 2}, goldText(progress.gold)},
    };
}

std::string listingLine(int dot, char axis, int value) {
    return "dot " + std::to_string(dot) + " " + axis + "pos: " + std::to_string(value);
}

std::vector<PlacedText> listing(const Placements& field) {
    std::vector<PlacedText> lines;
    for (int i = 0; i < 3; ++i) {
        lines.push_back({{1, 4 + 2 * i}, listingLine(i + 1, 'X', field.dots[i].x)});
        lines.push_back({{1, 5 + 2 * i}, listingLine(i + 1, 'Y', field.dots[i].y)});
    }
    return lines;
}

std::string printedSetUp() { return "1" + std::string(3, dotCharacter) + goldCharacter; }

std::string printedPass(Progress progress) {
    std::string pass;
    for (const PlacedText& t : statusTexts(progress)) pass += t.text + "\n";
    return pass + (char)playerCharacter + "\n";
}

// Takes the texts at atStart, so the score text is "Score: 0", eight characters on columns 50 to
// 57 of row 1; the ninth column a two-digit score would also cover is not counted.
bool underStatusText(Cell c) {
    for (const PlacedText& t : statusTexts(atStart))
        if (c.y == t.at.y && c.x >= t.at.x && c.x < t.at.x + (int)t.text.size()) return true;
    return false;
}
