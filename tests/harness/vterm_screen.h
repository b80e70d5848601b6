// A real terminal emulator (libvterm) that the tests feed the program's output to, and read the
// screen back from: characters, console colours and the cursor; and what the terminal answers
// when it is asked something (where its cursor is), as a real one answers.
#ifndef DOTGOLD_TEST_VTERM_SCREEN_H
#define DOTGOLD_TEST_VTERM_SCREEN_H

#include <stddef.h>
#include <stdint.h>

#include <string>

struct VTerm;
struct VTermScreen;

class VtermScreen {
public:
    // utf8 false: an 8-bit terminal, which takes every byte as a character of its own or a
    // control (C1 controls included), and shows DEC Special Graphics where G0 is set to it.
    VtermScreen(int cols, int rows, bool utf8 = true);
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(const char* bytes, size_t count);
    void feed(const std::string& bytes) { feed(bytes.data(), bytes.size()); }
    void resize(int cols, int rows);

    int cols() const { return cols_; }
    int rows() const { return rows_; }

    // 0-based cell. An empty cell reads as a space.
    uint32_t codePoint(int x, int y) const;
    // The cell's colours as console colour numbers (1 blue, 4 red, 8 bright), or
    // terminalDefault where the cell has the terminal's own default colour: that is the
    // console's light grey on black only on a dark theme, so a program that means the
    // console's colours never leaves it.
    static constexpr int terminalDefault = -1;
    int foreground(int x, int y) const;
    int background(int x, int y) const;
    bool bold(int x, int y) const;

    // UTF-8 text of count cells from (x, y); of the whole row when count is -1, with the
    // trailing spaces dropped.
    std::string text(int x, int y, int count = -1) const;
    // All rows, one line each, trailing spaces dropped: for failure messages.
    std::string dump() const;

    int cursorX() const;
    int cursorY() const;
    // The colours text is drawn in from now on, as foreground() and background() give them.
    int penForeground() const;
    int penBackground() const;
    bool cursorVisible() const { return cursorVisible_; }

    // What the terminal has answered since the last call, to what the bytes fed to it asked
    // (ESC [ 6 n: where its cursor is; ESC [ c: what it is), for the program that asked.
    std::string takeAnswers();
    // The terminal counts each character of ambiguous East Asian width two cells in its cursor
    // reports, as a terminal that draws them wide (a CJK one) reports its cursor after them.
    // libvterm draws them in one cell, and the screen read back still shows them so.
    void reportAmbiguousWide(bool wide) { reportAmbiguousWide_ = wide; }

private:
    static int onTermProp(int prop, void* value, void* user);
    static void onOutput(const char* bytes, size_t count, void* user);
    // A cursor report of the terminal's own, as a terminal that draws ambiguous-width
    // characters wide would give it.
    std::string reportedWide(const std::string& report) const;

    VTerm* vt_;
    VTermScreen* screen_;
    int cols_;
    int rows_;
    bool cursorVisible_ = true;
    bool reportAmbiguousWide_ = false;
    std::string answers_;
};

// The UTF-8 form of one code point.
std::string utf8(uint32_t codePoint);

// DEC Special Graphics as libvterm shows it, in G0 after ESC ( 0: the glyph of a byte from
// 0x60 to 0x7E (0 for any other), and the byte of a glyph (-1 for one the set does not have).
// libvterm draws y and z, less and greater than or equal, as their slanted forms.
uint32_t decGraphicsGlyph(char byte);
int decGraphicsByte(uint32_t glyph);

#endif
