// What the game draws, as pictures the tests compare the terminal with.
#ifndef DOTGOLD_E2E_GAME_SCREENS_H
#define DOTGOLD_E2E_GAME_SCREENS_H

#include "picture.h"
#include "placements.h"
#include "status_texts.h"

// The glyphs the game's characters show as in code page 437.
const uint32_t smileyGlyph = 0x263A;  // the player, character 1
const uint32_t shadeGlyph = 0x2593;   // the gold burst, character 178

const int grey = Picture::startForeground;  // the console's start colour
const int yellow = 14;                      // the gold
const int white = 15;                       // left set by the gold burst

void drawStatus(Picture& p, Progress progress, int fg);
void drawPlayer(Picture& p, Cell at, int fg);
// The Enter listing, rows 4 to 9.
void drawListing(Picture& p, const Placements& field, int fg);

// The screen the game waits on for its first key: the field, then the status texts, then the
// player on its start cell.
Picture firstScreen(const Placements& field);
// The screen after a clear: only the status texts and the player (and the listing when the clear
// was Enter's), on a terminal of 80 x rows.
Picture clearedScreen(Progress progress, Cell player, int fg, int rows = 25);
Picture listingScreen(const Placements& field, Progress progress, Cell player, int fg,
                      int rows = 25);

// The screen at the gold's prompt: the 3200 shades have filled 40 rows of the 80 x 25 screen
// buffer, so the last 23 rows of them are left above the message, which the message's own
// newline has scrolled up to row 24. Each shade is one colour on from the one before, 0 to 15
// again and again; the message is white, the colour of the last shade. A terminal of fewer
// rows shows the buffer's last rows: the console window has followed the cursor down.
Picture burstScreen(int rows = 25);

#endif
