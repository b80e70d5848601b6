// What the game draws, as pictures the tests compare the terminal with.
#ifndef DOTGOLD_E2E_GAME_SCREENS_H
#define DOTGOLD_E2E_GAME_SCREENS_H

#include "characters.h"
#include "picture.h"
#include "placements.h"
#include "status_texts.h"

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

// The screen at the gold's prompt: the burst on the 80 x 25 screen buffer (burst.h). A terminal
// of fewer rows shows the buffer's last rows: the console window has followed the cursor down.
Picture burstScreen(int rows = 25);

#endif
