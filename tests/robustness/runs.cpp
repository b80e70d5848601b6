/*
 * Shared helpers for the robustness tests: a frozen clock whose field keeps the first move and the
 * top two rows clear, launches that run the game under job_host (behind a wrapper or in the
 * background), checks on a process's state, and screen helpers for cursor and colours.
 */
#include "runs.h"

#include "frozen_clock.h"
#include "placements.h"
#include "proc_files.h"
#include "status_texts.h"
#include "waiting_for_input.h"

// The search runs once and its result is kept in the static; value() throws if no clock in the
// span keeps dots and gold off the start cell, the cell right of it and rows 1 and 2.
time_t quietClock() {
    const Cell rightOfStart{startCell.x + 1, startCell.y};
    auto inTheWay = [&](Cell c) { return c == startCell || c == rightOfStart || c.y <= 2; };
    static const auto clock = findClock(
        [&](const Placements& p) {
            for (const Cell& d : p.dots)
                if (inTheWay(d)) return false;
            return !inTheWay(p.gold);
        },
        searchFrom, searchSpan);
    return clock.value();
}

Launch gameAsJob(time_t frozenAt) {
    Launch l = gameLaunch(frozenAt);
    // job_host becomes the first word, so the game runs one program deep.
    l.argv.insert(l.argv.begin(), JOB_HOST);
    l.programDepth = 1;
    return l;
}

Launch gameAsWrappedJob(time_t frozenAt, const std::vector<std::string>& wrapper) {
    Launch l = gameAsJob(frozenAt);
    // The wrapper's words go between job_host and the game, e.g. {job_host, w1, w2, game...}, one
    // level deeper.
    l.argv.insert(l.argv.begin() + 1, wrapper.begin(), wrapper.end());
    l.programDepth = 2;
    return l;
}

Launch gameAsBackgroundJob(time_t frozenAt) {
    Launch l = gameAsJob(frozenAt);
    l.argv.insert(l.argv.begin() + 1, "--background");
    return l;
}

bool isStopped(pid_t pid) {
    std::vector<std::string> stat = statFields(procPath(pid, "stat"));
    // An unreadable stat file gives no fields and so counts as not stopped.
    return !stat.empty() && stat[0] == "T";
}

bool isStoppedOrWaiting(pid_t pid) { return isStopped(pid) || waitsForInput(pid); }

::testing::AssertionResult jobPlaying(PtySession& run, pid_t* game) {
    if (!run.start()) return ::testing::AssertionFailure() << run.error();
    if (!run.waitFor([](const VtermScreen& s) { return s.text(0, 1) == goldText(false); }) ||
        !run.waitIdle())
        return ::testing::AssertionFailure() << run.why();
    *game = run.programUnderTest();
    // A pid of zero or less, or job_host's own, means no separate game was found.
    if (*game <= 0 || *game == run.pid())
        return ::testing::AssertionFailure() << "no game apart from job_host: " << *game;
    return ::testing::AssertionSuccess();
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size check first keeps the subtraction from wrapping around.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void spoilCursorAndColours(VtermScreen& screen) { screen.feed("\x1b[?25l\x1b[31;44m"); }

// Writing an X shows the colours that text gets from here on; it also moves the cursor one cell.
std::string coloursOfTextFromNowOn(VtermScreen& screen) {
    int x = screen.cursorX(), y = screen.cursorY();
    screen.feed("X");
    auto name = [](int colour) {
        return colour == VtermScreen::terminalDefault ? std::string("default")
                                                      : std::to_string(colour);
    };
    return name(screen.foreground(x, y)) + "/" + name(screen.background(x, y));
}
