/*
 * Drives the host on a terminal port. present renders the buffer's window into one frame string
 * and writes it to the port. readKey and keyWaiting feed raw port bytes to the decoder, which
 * fills the key queue. A failed write or closed input marks the terminal gone, and from then on
 * nothing is drawn.
 */
#include "host_core.h"

namespace console_host {

HostCore::HostCore(const TerminalAbilities& abilities, TerminalPort& port)
    : port_(port), renderer_(abilities) {}

void HostCore::askAmbiguousWidth(TerminalAbilities abilities) {
    // On a false answer the renderer stays as the constructor built it; otherwise it is rebuilt
    // from the caller's copy.
    if (!askAmbiguousWide(port_, decoder_, keys_)) return;
    abilities.ambiguousWide = true;
    renderer_ = Renderer(abilities);
}

void HostCore::present() {
    if (!buffer_ || terminalGone_) return;
    ScreenBuffer& b = *buffer_;
    Rect w = b.window();
    // Rect edges are inclusive: left 0 and right 79 give a width of 80.
    View view = {w.left, w.top, w.right - w.left + 1, w.bottom - w.top + 1};
    frame_.clear();
    renderer_.render(b, view, frame_);
    // The bell goes at the end of the same single write.
    if (b.takeBell()) frame_ += '\a';
    if (!frame_.empty() && !port_.write(frame_.data(), frame_.size())) terminalGone_ = true;
}

void HostCore::repaintAll() {
    renderer_.invalidate();
    present();
}

void HostCore::writeText(const char* bytes, size_t count) {
    if (buffer_) buffer_->write(bytes, count);
}

void HostCore::clearScreen() {
    if (buffer_) buffer_->clear();
}

// Without its terminal the program can read no key ever again: the port ends it.
void HostCore::lose() {
    terminalGone_ = true;
    port_.lost();
}

int HostCore::readKey() {
    for (;;) {
        port_.serviceEvents();
        if (!keys_.empty()) return keys_.pop();
        present();
        uint8_t bytes[256];
        size_t count;
        // While the decoder holds part of a sequence, the wait is bounded so that timeout can
        // settle it; otherwise it waits without limit.
        int timeout = decoder_.waiting() ? escapeDelayMs : -1;
        switch (port_.waitForInput(bytes, sizeof bytes, &count, timeout)) {
        case InputWait::Input: decoder_.feed(bytes, count, keys_); break;
        case InputWait::Timeout: decoder_.timeout(keys_); break;
        case InputWait::Signal: break;
        case InputWait::Closed: lose();
        }
    }
}

bool HostCore::keyWaiting() {
    port_.serviceEvents();
    while (keys_.empty()) {
        uint8_t bytes[256];
        size_t count;
        InputWait got = port_.waitForInput(bytes, sizeof bytes, &count, 0);
        if (got == InputWait::Closed) lose();
        // With a zero timeout, the loop stops at the first wait that brings no bytes.
        if (got != InputWait::Input) break;
        decoder_.feed(bytes, count, keys_);
    }
    return !keys_.empty();
}

}  // namespace console_host
