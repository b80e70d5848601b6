// The terminal on a POSIX system, the host's port to it (console_host/terminal/terminal_port.h):
// finding it, raw mode and its restore, its size, the signals that concern it, one write a
// frame, the files the start reads. What differs between C libraries is c_library.cpp's.
#ifndef DOTGOLD_POSIX_TERMINAL_H
#define DOTGOLD_POSIX_TERMINAL_H

#include <signal.h>
#include <termios.h>

#include "terminal/terminal_port.h"

namespace posix {

// A clock that only goes forward, in milliseconds; safe in a signal handler.
long long monotonicMs();
// The process group this process is in.
pid_t processGroup();

class Terminal final : public console_host::TerminalPort {
public:
    // Standard input, output and error that are closed are opened on /dev/null, before the
    // host opens anything: a file of its own would otherwise take one of their numbers, and
    // what is meant for it would go there (the picture to the terminal's /dev/tty, with a
    // closed standard output; the game's printed text too). A closed standard output is then
    // output that is not a terminal, as with > /dev/null.
    Terminal();

    bool outputIsTerminal() override;
    bool localeIsUtf8() override;
    bool readFile(const char* path, unsigned char* bytes, size_t capacity, size_t* size) override;
    const char* programName() override;
    bool start(const char* handBack, console_host::StartFailure* failure) override;
    bool outputAnswersWithKeys() override;
    void routePrintedText(void (*write)(const char* bytes, size_t count)) override;
    console_host::TerminalSize size() override;
    bool write(const char* bytes, size_t count) override;
    console_host::InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count,
                                         int timeoutMs) override;
    long long nowMs() override;
    void restore() override;
    void setHandBack(const char* handBack) override { handBack_ = handBack; }
    long passOn(const char* bytes, size_t count, int timeoutMs) override;

private:
    static void onCrash(int signalNumber);
    bool giveUp(console_host::StartFailure* failure, const char* what, int error);
    bool awaitForeground();
    bool findOutputTerminal(bool* separate);
    bool makeRaw();
    void putModesBack(int when);
    void choosePictureFd(bool sameTerminal);
    bool sendHandBack();
    void restoreModes();
    console_host::InputWait actOnSignals();
    [[noreturn]] void dieOf(int signalNumber);

    int keyFd_ = -1;
    bool outputTerminal_ = false;
    // Standard output is a terminal other than the one the keys come from: its modes are kept
    // apart.
    bool outputSeparate_ = false;
    // Where the frames and the hand-back are written: a file of the host's own on the output
    // terminal (the key terminal's /dev/tty, where that is the same terminal), so that the way
    // out can make its writes not block without touching the flags of standard output, which
    // whoever shares it with the game (the shell first) has too. Standard output itself where
    // the terminal cannot be opened anew.
    int pictureFd_ = -1;
    bool pictureFdOwn_ = false;  // the host's own file, whose flags are the host's to change
    termios savedKeyModes_;
    termios savedOutputModes_;
    volatile sig_atomic_t raw_ = 0;  // read by the crash handler too
    const char* handBack_ = "";
};

}  // namespace posix

#endif
