/*
 * Draws each screen buffer's window as the renderer's bytes in a single port write, and turns the
 * bytes the port reads into keys through the decoder, whose half-read escape sequence sets how
 * long a waiting takeKeys blocks. After one failed write, no frame is written again.
 */
#include "terminal/terminal_window.h"

#include "terminal/ambiguous_width_query.h"

namespace console_host {

TerminalWindow::TerminalWindow(const TerminalAbilities& abilities, TerminalPort& port)
    : port_(port), renderer_(abilities) {}

void TerminalWindow::askAmbiguousWidth(TerminalAbilities abilities, KeyQueue& keys) {
    if (!askAmbiguousWide(port_, decoder_, keys)) return;
    abilities.ambiguousWide = true;
    renderer_ = Renderer(abilities);
}

void TerminalWindow::present(ScreenBuffer& buffer) {
    if (terminalGone_) return;
    Rect w = buffer.window();
    // Rect bounds are inclusive: a window from left 0 to right 79 is 80 cells wide.
    View view = {w.left, w.top, w.right - w.left + 1, w.bottom - w.top + 1};
    frame_.clear();
    renderer_.render(buffer, view, frame_);
    // The bell follows the frame's bytes, so it sounds once the picture is drawn.
    if (buffer.takeBell()) frame_ += '\a';
    if (!frame_.empty() && !port_.write(frame_.data(), frame_.size())) terminalGone_ = true;
}

void TerminalWindow::lose() {
    terminalGone_ = true;
    port_.lost();
}

void TerminalWindow::takeKeys(KeyQueue& keys, bool wait) {
    uint8_t bytes[256];
    size_t count;
    if (!wait) {
        // Reads at once and feeds the decoder until a key comes out or nothing more is there;
        // bytes of an unfinished sequence stay in the decoder.
        while (keys.empty()) {
            InputWait got = port_.waitForInput(bytes, sizeof bytes, &count, 0);
            if (got == InputWait::Closed) lose();
            if (got != InputWait::Input) break;
            decoder_.feed(bytes, count, keys);
        }
        return;
    }
    // A begun escape sequence waits only so long for its next byte.
    int timeout = decoder_.waiting() ? escapeDelayMs : -1;
    switch (port_.waitForInput(bytes, sizeof bytes, &count, timeout)) {
    case InputWait::Input: decoder_.feed(bytes, count, keys); break;
    case InputWait::Timeout: decoder_.timeout(keys); break;
    case InputWait::Signal: break;
    case InputWait::Closed: lose();
    }
}

}  // namespace console_host
