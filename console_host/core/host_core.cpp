/*
 * Passes printed text and clears to the screen buffer when one is set, and serves _getch and
 * _kbhit from the key queue that the window fills.
 */
#include "core/host_core.h"

namespace console_host {

void HostCore::present() {
    if (buffer_) window_.present(*buffer_);
}

void HostCore::writeText(const char* bytes, size_t count) {
    if (buffer_) buffer_->write(bytes, count);
}

void HostCore::clearScreen() {
    if (buffer_) buffer_->clear();
}

int HostCore::readKey() {
    for (;;) {
        // Events come first on each pass, so a wakeup that brought no key is handled before the
        // next wait.
        window_.serviceEvents();
        if (!keys_.empty()) return keys_.pop();
        present();
        window_.takeKeys(keys_, true);
    }
}

bool HostCore::keyWaiting() {
    window_.serviceEvents();
    if (keys_.empty()) window_.takeKeys(keys_, false);
    return !keys_.empty();
}

void HostCore::end() {
    present();
    window_.end();
}

}  // namespace console_host
