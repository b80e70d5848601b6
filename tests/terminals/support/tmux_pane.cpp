/*
 * Drives a tmux server on a socket named after this process's pid, each call a separate tmux
 * command run through runCommand with a 10-second deadline. start() runs the program in session
 * "game" through sh, which writes its exit status to <folder>/status.new and renames it, so
 * waitExit() never reads half a number. The server's pid, asked for once the session is up, lets
 * the destructor SIGKILL a server that ignored kill-server, after checking that /proc still names
 * a tmux process under that pid and not another process that reused it.
 */
#include "tmux_pane.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include "proc_files.h"

namespace {
const milliseconds commandDeadline(10000);
}

TmuxPane::TmuxPane(const std::string& folder)
    : folder_(folder), socket_("dotgold-terminals-" + std::to_string(getpid())) {}

TmuxPane::~TmuxPane() {
    // Its result is not checked: the step below covers a server that is still there.
    tmux({"kill-server"});
    // A server that did not take the command (a hung one) goes all the same.
    if (server_ > 0 && readFile(procPath(server_, "comm")).compare(0, 4, "tmux") == 0)
        kill(server_, SIGKILL);
}

CommandResult TmuxPane::tmux(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"tmux", "-L", socket_, "-f", "/dev/null"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Whatever tmux the tests run in is not this one; its text is UTF-8.
    return runCommand(argv, commandDeadline, {"TMUX", "LC_ALL=C.UTF-8"});
}

bool TmuxPane::start(const std::string& terminalType, int cols, int rows,
                     const std::vector<std::string>& env, const std::vector<std::string>& argv) {
    cols_ = cols;
    const std::string status = folder_ + "/status";
    // A status file left by an earlier start would make waitExit() return at once.
    unlink(status.c_str());
    // The program's status goes to a file once it ends; sh gets the file as $0 and runs the rest
    // as words, with no shell between it and the program.
    std::vector<std::string> command = {
        "sh", "-c", "\"$@\"; echo $? >\"$0.new\"; mv \"$0.new\" \"$0\"", status, "env"};
    command.insert(command.end(), env.begin(), env.end());
    command.insert(command.end(), argv.begin(), argv.end());
    // The ";" words chain the commands into one tmux call, and default-terminal is set before
    // new-session so that the pane's TERM is terminalType.
    std::vector<std::string> args = {
        "start-server", ";",  "set-option",         "-g", "status",
        "off",          ";",  "set-option",         "-g", "default-terminal",
        terminalType,   ";",  "new-session",        "-d", "-s",
        "game",         "-x", std::to_string(cols), "-y", std::to_string(rows)};
    args.insert(args.end(), command.begin(), command.end());
    CommandResult started = tmux(args);
    if (!started.succeeded()) {
        error_ = "tmux new-session: " + started.describe();
        return false;
    }
    CommandResult pid = tmux({"display-message", "-p", "-t", "game", "#{pid}"});
    // The #{pid} format gives the server's pid. When asking for it fails, server_ stays -1 and the
    // destructor relies on kill-server alone.
    if (pid.succeeded()) server_ = (pid_t)atoi(pid.out.c_str());
    return true;
}

bool TmuxPane::sendKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"send-keys", "-t", "game"};
    args.insert(args.end(), keys.begin(), keys.end());
    CommandResult sent = tmux(args);
    if (!sent.succeeded()) error_ = "tmux send-keys: " + sent.describe();
    return sent.succeeded();
}

bool TmuxPane::text(std::string* out) {
    // -N keeps trailing spaces, so each row has all its cells; lastText_ keeps the text for
    // failure messages.
    CommandResult shown = tmux({"capture-pane", "-p", "-N", "-t", "game"});
    if (!shown.succeeded()) {
        error_ = "tmux capture-pane: " + shown.describe();
        return false;
    }
    lastText_ = *out = shown.out;
    return true;
}

bool TmuxPane::capture(PaneCapture* out) {
    CommandResult shown = tmux({"capture-pane", "-p", "-e", "-N", "-t", "game"});
    if (!shown.succeeded()) {
        error_ = "tmux capture-pane -e: " + shown.describe();
        return false;
    }
    *out = readPaneCapture(shown.out, cols_);
    return true;
}

bool TmuxPane::waitExit(int* status, milliseconds deadline) {
    const std::string file = folder_ + "/status";
    // The file only appears whole, through the rename in start(), so any text in it is the
    // complete status.
    bool ended = waitUntil([&] { return !readFile(file).empty(); }, deadline);
    if (!ended) {
        error_ = "the program did not end within " + std::to_string(deadline.count()) + " ms";
        return false;
    }
    *status = atoi(readFile(file).c_str());
    return true;
}
