/*
 * Paints the pictures the tests expect in the game's own drawing order, so later puts cover
 * earlier ones as on the terminal: field, status texts, then player, with the listing under the
 * status texts. The burst is painted on a full picture before its last rows are cut out.
 */
#include "game_screens.h"

#include <string>

#include "burst.h"

void drawStatus(Picture& p, Progress progress, int fg) {
    for (const PlacedText& t : statusTexts(progress)) p.put(t.at, t.text, fg);
}

void drawPlayer(Picture& p, Cell at, int fg) { p.put(at, smileyGlyph, fg); }

void drawListing(Picture& p, const Placements& field, int fg) {
    for (const PlacedText& t : listing(field)) p.put(t.at, t.text, fg);
}

Picture firstScreen(const Placements& field) {
    Picture p;
    p.put(Cell{1, 1}, "1", grey);  // the area marker, which the first status text covers
    for (Cell dot : field.dots) p.put(dot, (uint32_t)dotCharacter, grey);
    p.put(field.gold, (uint32_t)goldCharacter, yellow);
    drawStatus(p, atStart, grey);
    drawPlayer(p, startCell, grey);
    return p;
}

Picture clearedScreen(Progress progress, Cell player, int fg, int rows) {
    Picture p(80, rows);
    drawStatus(p, progress, fg);
    drawPlayer(p, player, fg);
    return p;
}

Picture listingScreen(const Placements& field, Progress progress, Cell player, int fg, int rows) {
    Picture p(80, rows);
    drawListing(p, field, fg);
    drawStatus(p, progress, fg);
    drawPlayer(p, player, fg);
    return p;
}

Picture burstScreen(int rows) {
    Picture p;
    const BurstOnScreen burst;
    for (int y = 1; y <= p.rows(); ++y)
        for (int x = 1; x <= p.cols(); ++x) {
            const BurstOnScreen::Left left = burst.at(Cell{x, y});
            // A negative colour marks a cell the burst leaves untouched, so it stays blank.
            if (left.colour < 0) continue;
            p.put(Cell{x, y}, left.character == shadeCharacter ? shadeGlyph : left.character,
                  left.colour);
        }
    // Where rows is 12 and the picture 25 rows high, the part starts at row 13 (0-based) and keeps
    // the last 12.
    return p.part(0, p.rows() - rows, p.cols(), rows);
}
