#include "game_screens.h"

#include <string>

#include "walks.h"

void drawStatus(Picture& p, Progress progress, int fg) {
    p.put(Cell{50, 1}, "Score: " + std::to_string(progress.score), fg);
    p.put(Cell{1, 1}, "items.numberOfDots = " + std::to_string(progress.dots), fg);
    p.put(Cell{1, 2}, std::string("Have gold == ") + (progress.gold ? "1" : "0"), fg);
}

void drawPlayer(Picture& p, Cell at, int fg) { p.put(at, smileyGlyph, fg); }

void drawListing(Picture& p, const Placements& field, int fg) {
    for (int i = 0; i < 3; ++i) {
        std::string n = std::to_string(i + 1);
        p.put(Cell{1, 4 + 2 * i}, "dot " + n + " Xpos: " + std::to_string(field.dots[i].x), fg);
        p.put(Cell{1, 5 + 2 * i}, "dot " + n + " Ypos: " + std::to_string(field.dots[i].y), fg);
    }
}

Picture firstScreen(const Placements& field) {
    Picture p;
    p.put(Cell{1, 1}, "1", grey);  // the area marker, which the first status text covers
    for (Cell dot : field.dots) p.put(dot, '*', grey);
    p.put(field.gold, '=', yellow);
    drawStatus(p, Progress{0, false, 0}, grey);
    drawPlayer(p, startCell, grey);
    return p;
}

Picture clearedScreen(Progress progress, Cell player, int fg, int rows) {
    Picture p(80, rows);
    drawStatus(p, progress, fg);
    drawPlayer(p, player, fg);
    return p;
}

Picture listingScreen(const Placements& field, Progress progress, Cell player, int fg,
                      int rows) {
    Picture p(80, rows);
    drawListing(p, field, fg);
    drawStatus(p, progress, fg);
    drawPlayer(p, player, fg);
    return p;
}

Picture burstScreen(int rows) {
    Picture p;
    int colour = 0;
    for (int y = 1; y <= 23; ++y)
        for (int x = 1; x <= 80; ++x) {
            p.put(Cell{x, y}, shadeGlyph, colour);
            colour = (colour + 1) % 16;
        }
    p.put(Cell{1, 24}, "Congrats, Press any key", white);
    return p.window(0, 25 - rows, 80, rows);
}
