// A terminal as the host's console window: each frame drawn as the renderer's VT bytes in one
// write, and the key codes decoded from the bytes the terminal sends. Everything it says to
// the terminal goes through its port (terminal_port.h).
#ifndef DOTGOLD_CONSOLE_HOST_TERMINAL_WINDOW_H
#define DOTGOLD_CONSOLE_HOST_TERMINAL_WINDOW_H

#include <string>

#include "core/console_window.h"
#include "renderer/renderer.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_port.h"
#include "terminfo/terminal_abilities.h"

namespace console_host {

class TerminalWindow final : public ConsoleWindow {
public:
    TerminalWindow(const TerminalAbilities& abilities, TerminalPort& port);

    void present(ScreenBuffer& buffer) override;
    void takeKeys(KeyQueue& keys, bool wait) override;
    void serviceEvents() override { port_.serviceEvents(); }

    // Asks the terminal whether it draws ambiguous-width characters wide, and draws them in
    // their single-width forms from then on where it does. Keys typed meanwhile go to keys in
    // order; the answer is never a key.
    void askAmbiguousWidth(TerminalAbilities abilities, KeyQueue& keys);
    // The next frame draws the whole window, whatever the terminal shows.
    void invalidate() { renderer_.invalidate(); }

private:
    // Without its terminal the program can read no key ever again: the port ends it.
    void lose();

    TerminalPort& port_;
    Renderer renderer_;
    std::string frame_;
    KeyDecoder decoder_;
    bool terminalGone_ = false;
};

}  // namespace console_host

#endif
