// The console host's screen buffer: cells of an 8-bit character and a 16-bit attribute, the
// cursor and the current attribute, with the semantics of a Windows console screen buffer.
// It is the truth about the screen; the terminal only shows it. No system calls.
#ifndef DOTGOLD_CONSOLE_HOST_SCREEN_BUFFER_H
#define DOTGOLD_CONSOLE_HOST_SCREEN_BUFFER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace console_host {

struct Cell {
    uint8_t ch;
    uint8_t reserved;  // keeps the cell free of padding, so that rows compare with memcmp
    uint16_t attr;
};

inline bool operator==(Cell a, Cell b) { return a.ch == b.ch && a.attr == b.attr; }
inline bool operator!=(Cell a, Cell b) { return !(a == b); }

// 0-based cell.
struct Position {
    int x;
    int y;
};

// 0-based and inclusive at both ends, as the console's SMALL_RECT.
struct Rect {
    int left;
    int top;
    int right;
    int bottom;
};

// The console's start colours: light grey on black.
const uint16_t startAttribute = 7;
// The smallest buffer: the size the console layer's clear and rectangles take for granted.
const int minimumWidth = 80;
const int minimumHeight = 25;

// A region copied between a screen buffer and a caller's array of cellsWidth x cellsHeight
// cells, its top-left cell at element (originX, originY), is first cut to what the array holds
// from the origin on: the console reports that cut back to the caller whether or not the copy
// then succeeds. false when the origin lies outside the array; the region is then reported as
// an empty one, its bottom a row above its top. Independent of any buffer.
bool cutToArray(Rect* region, int cellsWidth, int cellsHeight, int originX, int originY);

class ScreenBuffer {
public:
    // At least minimumWidth x minimumHeight; blank in the start attribute, cursor on (0, 0),
    // the window the whole buffer.
    ScreenBuffer(int width, int height);
    // One buffer, one picture: a copy would carry marks that no longer say what was written.
    ScreenBuffer(const ScreenBuffer&) = delete;
    ScreenBuffer& operator=(const ScreenBuffer&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const Cell& at(int x, int y) const { return cells_[(size_t)y * width_ + x]; }
    const Cell* row(int y) const { return &cells_[(size_t)y * width_]; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Only for a cell inside the buffer.
    void setCell(int x, int y, Cell c) {
        c.reserved = 0;
        cells_[(size_t)y * width_ + x] = c;
        markWritten(y);
    }

    // Which rows may have changed: every write to a row marks it with the next number of one
    // count that only goes up, shared by all buffers. Whoever has shown the buffer keeps the
    // count as it stood then and need look again only at the rows written since; a buffer
    // made anew, grown, scrolled or cleared has all its rows written.
    static uint64_t writeCount();
    bool writtenSince(int y, uint64_t count) const { return rowWrites_[(size_t)y] > count; }

    Position cursor() const { return cursor_; }
    // Refused (false, nothing changes) for a cell outside the buffer.
    bool setCursor(int x, int y);

    // The console window: the part of the buffer that the terminal shows. As a console's
    // window does, it follows the cursor: every cursor placement, and every character of text
    // output, that leaves the cursor outside it brings it to the cursor by the least movement.
    Rect window() const { return window_; }
    // The window takes this size, at most the buffer's, keeps its place as far as it can
    // within the buffer and is brought to the cursor.
    void setWindowSize(int cols, int rows);

    uint16_t attribute() const { return attribute_; }
    void setAttribute(uint16_t attribute) { attribute_ = attribute; }

    uint32_t cursorSize() const { return cursorSize_; }
    bool cursorVisible() const { return cursorVisible_; }
    // Refused for a size outside 1..100, as the console does.
    bool setCursorInfo(uint32_t size, bool visible);

    // count cells from (x, y) on, running on into the following rows and stopping at the end
    // of the buffer; *written gets the number of cells set. Refused for a start outside.
    bool fillCharacter(uint8_t ch, uint32_t count, int x, int y, uint32_t* written);
    bool fillAttribute(uint16_t attribute, uint32_t count, int x, int y, uint32_t* written);

    // For copying a region between the buffer and a caller's array of cells that measures
    // cellsWidth x cellsHeight, the region's top-left cell at element (originX, originY): the
    // part of the region whose cells lie both in the screen buffer and in the array. false
    // when there is none, or when the region is inverted or the origin outside the array.
    // The region is cut to the array first (cutToArray).
    bool clipRegion(const Rect& region, int cellsWidth, int cellsHeight, int originX, int originY,
                    Rect* part) const;

    // Text output in processed mode: characters at the cursor in the current attribute,
    // wrapping at the right edge and scrolling at the bottom; '\n' to column 0 of the next
    // row, '\r' to column 0, '\b' one column back, '\t' to the next multiple of 8, '\a' rings.
    void write(const char* bytes, size_t count);

    // The command interpreter's "cls": every cell blank in the current attribute, the cursor
    // on (0, 0) and the window with it.
    void clear();

    // Grows the buffer to at least width x height; it never shrinks, and nothing in it is
    // lost. New cells are blank in the start attribute; the window stays as it is.
    void growTo(int width, int height);

    // True once after text output rang the bell.
    bool takeBell();

private:
    void put(uint8_t ch);
    // Printable bytes from the start of bytes on, as far as the cursor's row goes, each as put
    // would; how many.
    size_t putRun(const char* bytes, size_t count);
    void newline();
    void scrollUp();
    // Called at every cursor move, so the cursor inside the window, as nearly always, costs
    // only the test.
    void bringWindowToCursor() {
        if (cursor_.x < window_.left || cursor_.x > window_.right || cursor_.y < window_.top ||
            cursor_.y > window_.bottom)
            moveWindowToCursor();
    }
    void moveWindowToCursor();
    void markWritten(int y);
    void markAllWritten();
    // The rows of count cells from the cell numbered start on.
    void markRowsOf(size_t start, size_t count);

    int width_;
    int height_;
    std::vector<Cell> cells_;
    std::vector<uint64_t> rowWrites_;  // each row's mark of its last write
    Position cursor_;
    Rect window_;
    uint16_t attribute_;
    uint32_t cursorSize_;
    bool cursorVisible_;
    bool bell_;
};

}  // namespace console_host

#endif
