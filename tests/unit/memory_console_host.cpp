/*
 * Holds one in-memory screen buffer at a time for the console_host functions below; when there is
 * none, writes and clears do nothing and screen() returns null.
 */
#include "memory_console_host.h"

#include <memory>

#include "core/console_host.h"

namespace {

std::unique_ptr<console_host::ScreenBuffer> buffer;

}  // namespace

console_host::ScreenBuffer& freshConsole(int width, int height) {
    // reset destroys the previous buffer first, so a reference returned by an earlier call dangles
    // after this one.
    buffer.reset(new console_host::ScreenBuffer(width, height));
    return *buffer;
}

void noConsole() { buffer.reset(); }

namespace console_host {

ScreenBuffer* screen() { return buffer.get(); }
void writeText(const char* bytes, size_t count) {
    if (buffer) buffer->write(bytes, count);
}
void clearScreen() {
    if (buffer) buffer->clear();
}
// No terminal: nothing is ever typed.
int readKey() { return 27; }
bool keyWaiting() { return false; }

}  // namespace console_host
