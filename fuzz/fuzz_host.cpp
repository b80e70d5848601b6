/*
 * Keeps one screen buffer for each fuzz input behind the console host's screen, text and clear
 * calls; resetFuzzScreen must run first, as those calls use the buffer unchecked.
 */
#include "fuzz_host.h"

#include <memory>

#include "core/console_host.h"

namespace {

std::unique_ptr<console_host::ScreenBuffer> buffer;

}  // namespace

void resetFuzzScreen(int width, int height) {
    // Replacing the buffer frees the previous input's one, so no state carries over between
    // inputs.
    buffer.reset(new console_host::ScreenBuffer(width, height));
}

namespace console_host {

ScreenBuffer* screen() { return buffer.get(); }
void writeText(const char* bytes, size_t count) { buffer->write(bytes, count); }
void clearScreen() { buffer->clear(); }
// No terminal: nothing is ever typed.
int readKey() { return 27; }
bool keyWaiting() { return false; }

}  // namespace console_host
