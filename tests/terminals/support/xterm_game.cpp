/*
 * Puts a TestFolder, a 1024 x 600 XDisplay and an XtermWindow together, then runs the game through
 * a PtySession whose output goes to xterm's terminal. Members are built in declaration order, so
 * folder_ exists before display_ and xterm_ take its path.
 */
#include "xterm_game.h"

#include "needed_tools.h"
#include "terminal_keys.h"

XtermGame::XtermGame(XtermSetup setup, Launch launch)
    : display_(folder_.path(), 1024, 600),
      xterm_(display_, folder_.path(), std::move(setup)),
      launch_(std::move(launch)) {}

bool XtermGame::start() {
    // The tools are checked first, so a machine without them gets a message naming what is
    // missing, not a failed start.
    error_ = missingTools({xvfbTool, xtermTool, xwdTool, xwininfoTool, imageMagickTool}, true);
    if (!error_.empty()) return false;
    if (folder_.path().empty()) {
        error_ = "no folder for the test's files";
        return false;
    }
    if (!display_.start()) {
        error_ = display_.error();
        return false;
    }
    if (!xterm_.start()) {
        error_ = xterm_.error();
        return false;
    }
    // xterm's terminal is known only once xterm has started, so the launch settings are completed
    // here, before the game starts.
    launch_.output = Output::terminalAt;
    launch_.outputTerminal = xterm_.terminal();
    game_.reset(new PtySession(launch_));
    // waitIdle() returning means the game is waiting for its first key, so its first screen has
    // been written.
    if (!game_->start() || !game_->waitIdle()) {
        error_ = game_->why();
        return false;
    }
    return true;
}

bool XtermGame::press(const std::string& bytes) {
    game_->send(bytes);
    if (game_->waitIdle()) return true;
    error_ = game_->why();
    return false;
}

bool XtermGame::pressEscapeToEnd() {
    game_->send(keys::escape);
    if (game_->waitExit()) return true;
    error_ = game_->why();
    return false;
}

bool XtermGame::screenshot(Image* shot, const std::string& step) {
    if (xterm_.settledScreenshot(shot)) {
        // The picture is saved only when $DOTGOLD_TERMINAL_SHOTS asks for it; a failing check
        // saves its own picture with keepScreenshot.
        keepScreenshotWhenAsked(*shot, step);
        return true;
    }
    error_ = xterm_.error();
    return false;
}

std::string XtermGame::why() const { return error_; }
