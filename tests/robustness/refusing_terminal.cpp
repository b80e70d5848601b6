// Preloaded into the game: the terminal, or the system, refuses one of the calls the host makes
// to set itself up, as REFUSE says:
//   tcsetattr  every change of a terminal's modes fails (EIO), as on a terminal gone bad;
//   raw        a change of modes "succeeds" but the terminal keeps line mode and echo, as
//              tcsetattr may report when it took only some of what it was given;
//   sigaction  installing a signal handler fails (EINVAL); asking for one still works;
//   sigaction:N  the same, for signal number N alone;
//   fcntl      setting a descriptor's status flags fails (EINVAL);
//   tcgetsid   nothing is refused, but every terminal says it belongs to another session, as
//              under qemu-user, where the session number comes back wrong.
// Every other call goes through to the C library.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool refused(const char* call) {
    const char* asked = getenv("REFUSE");
    return asked && strcmp(asked, call) == 0;
}

template <typename F>
F next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int tcsetattr(int fd, int when, const termios* modes) {
    static auto real = next<int (*)(int, int, const termios*)>("tcsetattr");
    if (refused("tcsetattr")) {
        errno = EIO;
        return -1;
    }
    if (refused("raw")) {
        termios kept = *modes;
        kept.c_lflag |= ICANON | ECHO;
        return real(fd, when, &kept);
    }
    return real(fd, when, modes);
}

// REFUSE names this signal's handler: sigaction, or sigaction:N for signal N.
bool handlerRefused(int signalNumber) {
    const char* asked = getenv("REFUSE");
    if (!asked || strncmp(asked, "sigaction", 9) != 0) return false;
    return asked[9] == 0 || (asked[9] == ':' && atoi(asked + 10) == signalNumber);
}

extern "C" int sigaction(int signalNumber, const struct sigaction* action, struct sigaction* old) {
    static auto real = next<int (*)(int, const struct sigaction*, struct sigaction*)>("sigaction");
    if (action && handlerRefused(signalNumber)) {
        errno = EINVAL;
        return -1;
    }
    return real(signalNumber, action, old);
}

extern "C" int fcntl(int fd, int command, ...) {
    static auto real = next<int (*)(int, int, ...)>("fcntl");
    va_list rest;
    va_start(rest, command);
    long argument = va_arg(rest, long);
    va_end(rest);
    if (command == F_SETFL && refused("fcntl")) {
        errno = EINVAL;
        return -1;
    }
    return real(fd, command, argument);
}

extern "C" pid_t tcgetsid(int fd) {
    static auto real = next<pid_t (*)(int)>("tcgetsid");
    pid_t session = real(fd);
    return session > 0 && refused("tcgetsid") ? session + 1 : session;
}
