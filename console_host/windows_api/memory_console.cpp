#include "windows_api/memory_console.h"

#include <memory>

#include "windows_api/process_console.h"

namespace console_host {

namespace {

class MemoryWindow final : public ConsoleWindow {
public:
    void present(ScreenBuffer&) override {}
    // Nothing is ever typed: a wait for a key is answered with Escape, which ends a program,
    // rather than never.
    void takeKeys(KeyQueue& keys, bool wait) override {
        if (wait) keys.push(27);
    }
    void serviceEvents() override {}
    void end() override {}
};

MemoryWindow theWindow;
HostCore theHost(theWindow);
std::unique_ptr<ScreenBuffer> theBuffer;

void install(ScreenBuffer* buffer) {
    theBuffer.reset(buffer);
    theHost.setScreen(buffer);
    installConsole(theHost);
}

}  // namespace

ScreenBuffer& freshConsole(int width, int height) {
    install(new ScreenBuffer(width, height));
    return *theBuffer;
}

void noConsole() { install(nullptr); }

}  // namespace console_host
