/*
 * Passes bytes between a PtySession and xterm's terminal device. pass() first writes what the
 * game's transcript gained since the last call, then reads whatever xterm has sent and gives it to
 * the game as keys.
 */
#include "xterm_relay.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

XtermRelay::~XtermRelay() {
    if (fd_ >= 0) close(fd_);
}

bool XtermRelay::open(const std::string& terminal) {
    // O_NOCTTY keeps the device from becoming this process's controlling terminal. O_NONBLOCK lets
    // pass() drain reads and stop once nothing is waiting.
    fd_ = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios modes;
    if (fd_ < 0 || tcgetattr(fd_, &modes) != 0) {
        error_ = "cannot open " + terminal + ": " + strerror(errno);
        return false;
    }
    cfmakeraw(&modes);
    if (tcsetattr(fd_, TCSANOW, &modes) != 0) {
        error_ = "cannot set " + terminal + " raw: " + strerror(errno);
        return false;
    }
    return true;
}

void XtermRelay::pass(PtySession& game) {
    const std::string& written = game.transcript();
    // passed_ counts transcript bytes already written, so each call starts where the last one
    // stopped: with 100 passed and a 130-byte transcript, 30 bytes are sent.
    while (passed_ < written.size()) {
        ssize_t n = write(fd_, written.data() + passed_, written.size() - passed_);
        if (n > 0) {
            passed_ += (size_t)n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd out = {fd_, POLLOUT, 0};
            // The terminal's buffer is full: this waits up to 100 ms for room, then tries again.
            poll(&out, 1, 100);
        } else {
            error_ = std::string("writing to xterm: ") + strerror(errno);
            return;
        }
    }
    char bytes[256];
    ssize_t n;
    // The loop ends when read() gives -1 with EAGAIN, that is, when nothing more is waiting.
    while ((n = read(fd_, bytes, sizeof bytes)) > 0) {
        answers_.append(bytes, (size_t)n);
        game.send(std::string(bytes, (size_t)n));
    }
}
