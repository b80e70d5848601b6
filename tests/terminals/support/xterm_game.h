// The game shown in a real xterm: a display of the test's own, an xterm on it running no shell,
// and the game started by the tests' runner with its standard output on xterm's terminal (its
// keys from the runner's pty, so that waitIdle() knows when it waits for the next one). Nothing
// sits between the game and xterm: xterm gets the game's own bytes.
#ifndef DOTGOLD_TERMINALS_XTERM_GAME_H
#define DOTGOLD_TERMINALS_XTERM_GAME_H

#include <memory>
#include <string>

#include "game_launch.h"
#include "test_folder.h"
#include "x_display.h"
#include "xterm_window.h"

class XtermGame {
public:
    // launch: gameLaunch(clock), changed as the test needs (its locale, say).
    XtermGame(XtermSetup setup, Launch launch);

    // Checks the tools, starts the display, xterm and the game, and waits for the game's first
    // key wait. False, with why(), on failure.
    bool start();
    // Types keys and waits until the game waits for the next one.
    bool press(const std::string& bytes);
    // Escape, and the game's end; its status: "exit 0", ...
    bool pressEscapeToEnd();
    std::string describeStatus() const { return game_->describeStatus(); }
    // How the modes of xterm's terminal differ from before the game ("" when it handed them back).
    std::string xtermModesChanged() const {
        return modesDifference(game_->modesBefore(), game_->modesNow());
    }

    // The screen once xterm has drawn everything the game sent (the game waiting for a key);
    // `step` names it where it is kept (test_folder.h).
    bool screenshot(Image* shot, const std::string& step);
    const CellGrid& grid() const { return xterm_.grid(); }
    std::string why() const;

private:
    TestFolder folder_;
    XDisplay display_;
    XtermWindow xterm_;
    Launch launch_;
    std::unique_ptr<PtySession> game_;
    std::string error_;
};

#endif
