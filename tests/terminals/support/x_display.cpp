/*
 * Starts Xvfb with -displayfd pointing at the write end of a pipe, then reads the display number
 * Xvfb writes there, one byte at a time without blocking. It stops at a newline, at Xvfb's end, or
 * at the deadline.
 */
#include "x_display.h"

#include <fcntl.h>
#include <unistd.h>

#include "wait_until.h"

XDisplay::XDisplay(const std::string& folder, int width, int height)
    : folder_(folder), width_(width), height_(height) {}

bool XDisplay::start(milliseconds deadline) {
    int told[2];
    // O_CLOEXEC keeps both ends out of other children; BackgroundProcess leaves told[1] open in
    // Xvfb only, as its extraFd.
    if (pipe2(told, O_CLOEXEC) != 0) {
        error_ = "pipe2 failed";
        return false;
    }
    const std::string screen = std::to_string(width_) + "x" + std::to_string(height_) + "x24";
    server_.reset(new BackgroundProcess(
        {"Xvfb", "-displayfd", std::to_string(told[1]), "-screen", "0", screen, "-nolisten", "tcp"},
        {}, folder_ + "/xvfb.log", told[1]));
    // Once this copy is closed, Xvfb holds the only write end, so read() sees end of file when
    // Xvfb exits.
    close(told[1]);
    if (!server_->started()) {
        close(told[0]);
        error_ = server_->error();
        return false;
    }
    // The number, then a newline, once the server takes connections.
    fcntl(told[0], F_SETFL, fcntl(told[0], F_GETFL) | O_NONBLOCK);
    std::string number;
    bool ended = false;
    waitUntil(
        [&] {
            char c;
            ssize_t n;
            while ((n = read(told[0], &c, 1)) == 1) {
                if (c == '\n') return true;
                number += c;
            }
            // read() giving 0 means every write end has closed; -1 with EAGAIN means nothing has
            // come yet, and a running server is asked again in 10 ms.
            ended = n == 0 || !server_->running();
            return ended;
        },
        deadline, milliseconds(10));
    close(told[0]);
    if (number.empty() || ended) {
        error_ = "Xvfb told no display number (" + server_->describeEnd() + "); its log:\n" +
                 server_->log();
        return false;
    }
    // Xvfb writing "12\n" gives ":12".
    name_ = ":" + number;
    return true;
}
