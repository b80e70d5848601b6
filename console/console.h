// Console screen control: the cursor, the text colours, clearing and rectangles of text, all in
// 1-based screen-buffer coordinates (column 1 is the leftmost, row 1 the top).
#ifndef DOTGOLD_CONSOLE_H
#define DOTGOLD_CONSOLE_H

// Puts the cursor on column x, row y.
void gotoxy(int x, int y);
// The cursor's column and row; 1 when the console cannot say (standard output is no console),
// so that a caller who uses the answer as a position stays on the screen.
int wherex(void);
int wherey(void);

// The attribute is the low 16 bits of background * 16 + foreground: a foreground of 16 or more
// carries into the background bits.
void textcolor(int color);
void textbackground(int color);
// Sets the attribute as given; the stored colours stay as they are.
void textattr(int attribute);

// Blanks the first 2000 cells in the stored colours and puts the cursor on (1, 1).
void clrscr(void);
// Spaces from the cursor to the end of its row; the cursor stays.
void clreol(void);
// Spaces from the cursor to the end of the screen buffer; the cursor stays.
void delline(void);

// Copies the characters of the rectangle into text, row after row, zero-terminated; returns 1.
// text needs room for width * height + 1 bytes. Only the rectangle's first 80 columns and 25
// rows are read; cells the console does not deliver come out as zero bytes.
int _conio_gettext(int left, int top, int right, int bottom, char* text);
// Writes text into the rectangle in attribute 7, row after row, and the rest of the rectangle
// as zero cells. Cells past the first 80 columns and 25 rows are not written.
void puttext(int left, int top, int right, int bottom, const char* text);

// Sets the cursor's height in percent of a cell; the cursor is visible.
void _setcursortype(int size);

#endif
