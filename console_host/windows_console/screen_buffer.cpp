#include "windows_console/screen_buffer.h"

#include <algorithm>

namespace console_host {

namespace {

const Cell blank = {' ', 0, startAttribute};

// The bytes that text output acts on instead of showing them: BEL, BS, TAB, LF and CR.
const uint32_t controlBytes = 1u << '\a' | 1u << '\b' | 1u << '\t' | 1u << '\n' | 1u << '\r';
bool isControl(uint8_t ch) { return ch < 32 && (controlBytes >> ch & 1) != 0; }

// The count behind ScreenBuffer::writeCount(): one for all buffers, so that a mark made in one
// buffer can never be taken for an older one made in another.
uint64_t writes = 0;

// One axis of the window: its first cell, moved only as far as it must to take in the cursor,
// and kept within the buffer.
int followAxis(int first, int size, int cursor, int bufferSize) {
    if (cursor < first)
        first = cursor;
    else if (cursor >= first + size)
        first = cursor - size + 1;
    return std::max(0, std::min(first, bufferSize - size));
}

}  // namespace

ScreenBuffer::ScreenBuffer(int width, int height)
    : width_(std::max(width, minimumWidth)),
      height_(std::max(height, minimumHeight)),
      cells_((size_t)width_ * height_, blank),
      cursor_{0, 0},
      window_{0, 0, width_ - 1, height_ - 1},
      attribute_(startAttribute),
      cursorSize_(25),
      cursorVisible_(true),
      bell_(false) {
    markAllWritten();
}

uint64_t ScreenBuffer::writeCount() { return writes; }

void ScreenBuffer::markWritten(int y) { rowWrites_[(size_t)y] = ++writes; }

void ScreenBuffer::markAllWritten() { rowWrites_.assign((size_t)height_, ++writes); }

void ScreenBuffer::markRowsOf(size_t start, size_t count) {
    if (count == 0) return;
    for (size_t y = start / width_; y <= (start + count - 1) / width_; ++y) markWritten((int)y);
}

bool ScreenBuffer::setCursor(int x, int y) {
    if (!contains(x, y)) return false;
    cursor_ = {x, y};
    bringWindowToCursor();
    return true;
}

void ScreenBuffer::moveWindowToCursor() {
    int cols = window_.right - window_.left + 1;
    int rows = window_.bottom - window_.top + 1;
    window_.left = followAxis(window_.left, cols, cursor_.x, width_);
    window_.top = followAxis(window_.top, rows, cursor_.y, height_);
    window_.right = window_.left + cols - 1;
    window_.bottom = window_.top + rows - 1;
}

void ScreenBuffer::setWindowSize(int cols, int rows) {
    cols = std::max(1, std::min(cols, width_));
    rows = std::max(1, std::min(rows, height_));
    window_.left = std::min(window_.left, width_ - cols);
    window_.top = std::min(window_.top, height_ - rows);
    window_.right = window_.left + cols - 1;
    window_.bottom = window_.top + rows - 1;
    bringWindowToCursor();
}

bool ScreenBuffer::setCursorInfo(uint32_t size, bool visible) {
    if (size < 1 || size > 100) return false;
    cursorSize_ = size;
    cursorVisible_ = visible;
    return true;
}

bool ScreenBuffer::fillCharacter(uint8_t ch, uint32_t count, int x, int y, uint32_t* written) {
    *written = 0;
    if (!contains(x, y)) return false;
    size_t start = (size_t)y * width_ + x;
    size_t n = std::min<size_t>(count, cells_.size() - start);
    for (size_t i = 0; i < n; ++i) cells_[start + i].ch = ch;
    markRowsOf(start, n);
    *written = (uint32_t)n;
    return true;
}

bool ScreenBuffer::fillAttribute(uint16_t attribute, uint32_t count, int x, int y,
                                 uint32_t* written) {
    *written = 0;
    if (!contains(x, y)) return false;
    size_t start = (size_t)y * width_ + x;
    size_t n = std::min<size_t>(count, cells_.size() - start);
    for (size_t i = 0; i < n; ++i) cells_[start + i].attr = attribute;
    markRowsOf(start, n);
    *written = (uint32_t)n;
    return true;
}

// Computed in 64 bits, so that no corner can overflow; the cut never moves a corner outward,
// so it fits the region's own type again.
bool cutToArray(Rect* region, int cellsWidth, int cellsHeight, int originX, int originY) {
    if (originX < 0 || originY < 0 || originX >= cellsWidth || originY >= cellsHeight) {
        region->bottom = region->top - 1;
        return false;
    }
    region->right = (int)std::min<long long>(region->right,
                                             (long long)region->left + (cellsWidth - 1 - originX));
    region->bottom = (int)std::min<long long>(region->bottom,
                                              (long long)region->top + (cellsHeight - 1 - originY));
    return true;
}

bool ScreenBuffer::clipRegion(const Rect& region, int cellsWidth, int cellsHeight, int originX,
                              int originY, Rect* part) const {
    if (region.right < region.left || region.bottom < region.top) return false;
    Rect cut = region;
    if (!cutToArray(&cut, cellsWidth, cellsHeight, originX, originY)) return false;
    int left = std::max(cut.left, 0);
    int top = std::max(cut.top, 0);
    int right = std::min(cut.right, width_ - 1);
    int bottom = std::min(cut.bottom, height_ - 1);
    if (right < left || bottom < top) return false;
    *part = Rect{left, top, right, bottom};
    return true;
}

void ScreenBuffer::scrollUp() {
    std::copy(cells_.begin() + width_, cells_.end(), cells_.begin());
    Cell fresh = {' ', 0, attribute_};
    std::fill(cells_.end() - width_, cells_.end(), fresh);
    markAllWritten();
}

void ScreenBuffer::newline() {
    cursor_.x = 0;
    if (cursor_.y + 1 < height_)
        ++cursor_.y;
    else
        scrollUp();
}

void ScreenBuffer::put(uint8_t ch) {
    Cell c = {ch, 0, attribute_};
    cells_[(size_t)cursor_.y * width_ + cursor_.x] = c;
    markWritten(cursor_.y);
    // The console moves on to the next row as soon as the last column is written.
    if (++cursor_.x == width_) newline();
}

size_t ScreenBuffer::putRun(const char* bytes, size_t count) {
    size_t room = (size_t)(width_ - cursor_.x);
    size_t n = 0;
    Cell* cell = &cells_[(size_t)cursor_.y * width_ + cursor_.x];
    for (; n < count && n < room && !isControl((uint8_t)bytes[n]); ++n)
        cell[n] = Cell{(uint8_t)bytes[n], 0, attribute_};
    markWritten(cursor_.y);
    // The window follows the cursor as it does character by character: along the row, which
    // only the cursor's last place there decides, then to the row below, where the row is full.
    if (n == room) {
        cursor_.x = width_ - 1;
        bringWindowToCursor();
        newline();
    } else {
        cursor_.x += (int)n;
    }
    bringWindowToCursor();
    return n;
}

void ScreenBuffer::write(const char* bytes, size_t count) {
    size_t i = 0;
    while (i < count) {
        uint8_t ch = (uint8_t)bytes[i];
        if (!isControl(ch)) {
            i += putRun(bytes + i, count - i);
            continue;
        }
        ++i;
        switch (ch) {
        case '\n': newline(); break;
        case '\r': cursor_.x = 0; break;
        case '\b':
            if (cursor_.x > 0) --cursor_.x;
            break;
        case '\t':
            do put(' ');
            while (cursor_.x % 8 != 0);
            break;
        case '\a': bell_ = true; break;
        }
        bringWindowToCursor();
    }
}

void ScreenBuffer::clear() {
    Cell c = {' ', 0, attribute_};
    std::fill(cells_.begin(), cells_.end(), c);
    markAllWritten();
    cursor_ = {0, 0};
    bringWindowToCursor();
}

void ScreenBuffer::growTo(int width, int height) {
    int w = std::max(width, width_);
    int h = std::max(height, height_);
    if (w == width_ && h == height_) return;
    std::vector<Cell> grown((size_t)w * h, blank);
    for (int y = 0; y < height_; ++y)
        std::copy(row(y), row(y) + width_, grown.begin() + (size_t)y * w);
    cells_.swap(grown);
    width_ = w;
    height_ = h;
    markAllWritten();
}

bool ScreenBuffer::takeBell() {
    bool rang = bell_;
    bell_ = false;
    return rang;
}

}  // namespace console_host
