/*
 * Runs xterm on the test's display with a title of its own, a fixed geometry, font and colours,
 * and a command that writes its tty and pid to a file, then sleeps to keep the terminal open.
 * start() waits for that file, then for xwininfo to find the inner window, whose place and size
 * give the cell grid. A screenshot is xwd of the root window turned into PPM by ImageMagick's
 * convert. settledScreenshot() first waits until xterm has taken two new titles, then takes
 * pictures until two in a row are equal.
 */
#include "xterm_window.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "needed_tools.h"
#include "proc_files.h"
#include "wait_until.h"

XtermWindow::XtermWindow(const XDisplay& display, const std::string& folder, XtermSetup setup)
    : display_(display),
      folder_(folder),
      setup_(std::move(setup)),
      title_("dotgold-" + std::to_string(getpid())) {}

XtermWindow::~XtermWindow() {
    // Resetting runs BackgroundProcess's destructor, which ends xterm's process group.
    xterm_.reset();
    // Its hang-up ends the holder too; this is for an xterm that died in a way that gave none.
    if (holder_ > 0 && readFile(procPath(holder_, "comm")) == "sleep\n") kill(holder_, SIGKILL);
}

bool XtermWindow::start(milliseconds deadline) {
    const std::string told = folder_ + "/terminal";
    // A file left over from an earlier start would be read as this xterm's terminal.
    unlink(told.c_str());
    // The +0+0 puts the window at the root's corner. Turning cursor blink off keeps two pictures
    // of an unchanged screen equal.
    std::vector<std::string> argv = {
        "xterm", "-display", display_.name(), "-T", title_, "-geometry",
        std::to_string(setup_.cols) + "x" + std::to_string(setup_.rows) + "+0+0",
        // No border inside the window: it is cells and nothing else.
        "-b", "0", "-fa", gameFont, "-fs", "12", "-xrm", "XTerm*cursorBlink: false"};
    argv.insert(argv.end(), setup_.colours.begin(), setup_.colours.end());
    if (setup_.ambiguousWide) argv.push_back("-cjk_width");
    // Its name and its pid to the file, written whole once known; then it holds the terminal
    // open until xterm goes, reading nothing.
    argv.insert(argv.end(),
                {"-e", "sh", "-c",
                 "echo \"$(tty) $$\" >\"$0.new\" && mv \"$0.new\" \"$0\" && exec sleep 600", told});
    // sh gets told as $0, and the line is written to .new and renamed, so it is never read
    // half-written: for example "/dev/pts/3 4242".
    xterm_.reset(new BackgroundProcess(argv, {"LC_ALL=" + setup_.locale}, folder_ + "/xterm.log"));
    if (!xterm_->started()) {
        error_ = xterm_->error();
        return false;
    }
    bool up = waitUntil(
        [&] {
            // Returning true when xterm has ended cuts the wait short; the check after the wait
            // tells the two cases apart.
            if (!xterm_->running()) return true;
            std::istringstream in(readFile(told));
            // Both the tty name and the pid must be read; a missing or empty file makes the
            // extraction fail.
            return bool(in >> terminal_ >> holder_);
        },
        deadline);
    if (!up || !xterm_->running()) {
        error_ = "xterm did not start its command (" + xterm_->describeEnd() + "); its log:\n" +
                 xterm_->log();
        return false;
    }
    // findWindow() sets error_ only when it finds the window at the wrong size, so an empty error_
    // means no window was found.
    if (!waitUntil([&] { return findWindow(); }, deadline, milliseconds(100))) {
        if (error_.empty()) error_ = "no window named " + title_;
        error_ += "; xterm's log:\n" + xterm_->log();
        return false;
    }
    return true;
}

namespace {

// The area of the window xwininfo describes, on the root window.
Rect areaOf(const std::string& info) {
    // A -1 stays for any field xwininfo did not report, and is passed on to cellGrid as it is.
    Rect window{-1, -1, -1, -1};
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        auto value = [&](const char* label, int* into) {
            size_t at = line.find(label);
            // atoi skips the spaces after the label: "  Width: 724" gives 724.
            if (at != std::string::npos) *into = atoi(line.c_str() + at + strlen(label));
        };
        value("Absolute upper-left X:", &window.x);
        value("Absolute upper-left Y:", &window.y);
        value("Width:", &window.w);
        value("Height:", &window.h);
    }
    return window;
}

// The first child's id in what `xwininfo -tree` says ("     0x20001f (has no name): ..."), or "".
std::string firstChild(const std::string& tree) {
    // Searching from the word "child" skips the named window's own id, which comes earlier in the
    // output; the id ends at the next space or newline.
    size_t at = tree.find("child");
    if (at == std::string::npos) return "";
    at = tree.find("0x", at);
    if (at == std::string::npos) return "";
    return tree.substr(at, tree.find_first_of(" \n", at) - at);
}

}  // namespace

bool XtermWindow::findWindow() {
    // The window named by the title is xterm's shell; the cells are drawn in the one inside it
    // (the VT100 widget, inside the shell's own border).
    CommandResult tree = runCommand(
        {"xwininfo", "-display", display_.name(), "-name", title_, "-tree"}, milliseconds(5000));
    if (!tree.succeeded()) return false;
    const std::string child = firstChild(tree.out);
    if (child.empty()) return false;
    CommandResult info =
        runCommand({"xwininfo", "-display", display_.name(), "-id", child}, milliseconds(5000));
    if (!info.succeeded()) return false;
    const Rect window = areaOf(info.out);
    // cellGrid gives nothing when the inner window is not exactly cols x rows whole cells, for
    // instance when the font's cells have an unexpected size.
    std::optional<CellGrid> grid = cellGrid(window, setup_.cols, setup_.rows);
    if (!grid) {
        error_ = "xterm's window (" + std::to_string(window.w) + "x" + std::to_string(window.h) +
                 "+" + std::to_string(window.x) + "+" + std::to_string(window.y) + ") is not " +
                 std::to_string(setup_.cols) + " x " + std::to_string(setup_.rows) + " whole cells";
        return false;
    }
    grid_ = *grid;
    // An earlier poll may have left a size error in error_; a later success clears it.
    error_.clear();
    return true;
}

bool XtermWindow::screenshot(Image* shot) {
    const std::string file = folder_ + "/screen.xwd";
    CommandResult taken =
        runCommand({"xwd", "-display", display_.name(), "-root", "-silent", "-out", file},
                   milliseconds(10000));
    if (!taken.succeeded()) {
        error_ = "xwd: " + taken.describe();
        return false;
    }
    CommandResult pixels = runCommand({"convert", "xwd:" + file, "ppm:-"}, milliseconds(10000));
    if (!pixels.succeeded()) {
        error_ = "convert: " + pixels.describe();
        return false;
    }
    std::optional<Image> image = Image::fromPpm(pixels.out);
    // The window must lie inside the picture before the checks read pixels by cell.
    if (!image || !image->contains(grid_.window)) {
        error_ = "convert gave no picture of the screen with the window on it";
        return false;
    }
    *shot = std::move(*image);
    return true;
}

bool XtermWindow::tookTitle(std::chrono::steady_clock::time_point end) {
    const std::string title = title_ + "-" + std::to_string(++titlesWritten_);
    // The counter makes each title new, so finding a window with that name shows that xterm has
    // handled this escape, and every byte written to the terminal before it.
    const std::string set = "\x1b]2;" + title + "\x07";
    int fd = open(terminal_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    bool written = fd >= 0 && write(fd, set.data(), set.size()) == (ssize_t)set.size();
    if (fd >= 0) close(fd);
    if (!written) {
        error_ = "cannot write a title to " + terminal_ + ": " + strerror(errno);
        return false;
    }
    // At least 1 ms, so runCommand and waitUntil always get a positive deadline, even after end
    // has passed.
    const auto left = [&] {
        return std::max(milliseconds(1), std::chrono::duration_cast<milliseconds>(
                                             end - std::chrono::steady_clock::now()));
    };
    if (waitUntil(
            [&] {
                return runCommand({"xwininfo", "-display", display_.name(), "-name", title},
                                  std::min(left(), milliseconds(10000)))
                    .succeeded();
            },
            left(), milliseconds(20)))
        return true;
    error_ = "xterm did not take the title " + title + " written to its terminal";
    return false;
}

bool XtermWindow::settledScreenshot(Image* shot, milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // Both titles must be taken within the one overall deadline that end marks.
    if (!tookTitle(end) || !tookTitle(end)) return false;
    Image last;
    bool have = false;
    bool failed = false;
    bool settled = waitUntil(
        [&] {
            Image now;
            if (!screenshot(&now)) return failed = true;
            // Two equal pictures taken 100 ms apart mean that drawing has stopped.
            if (have && now == last) return true;
            last = std::move(now);
            have = true;
            return false;
        },
        std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now()),
        milliseconds(100));
    if (failed) return false;
    if (!settled) {
        error_ = "the screen did not settle within " + std::to_string(deadline.count()) + " ms";
        return false;
    }
    *shot = std::move(last);
    return true;
}
