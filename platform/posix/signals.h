// The signals that concern the terminal. A handler reaches only what is static, so it does the
// least: it records the signal and wakes the main flow through a pipe, and the main flow acts
// (terminal.cpp's wait and write). A crash cannot go back to the main flow: its handler is the
// terminal's own.
#ifndef DOTGOLD_POSIX_SIGNALS_H
#define DOTGOLD_POSIX_SIGNALS_H

namespace posix {

// What the handlers recorded since the last look.
struct Signals {
    int ending;  // an ending signal's number, or 0
    bool suspend;
    bool continued;
    bool resized;
};

// The pipe the handlers wake the main flow through; false, with errno, when it cannot be made.
bool setUpWakePipe();
// The handlers: of every signal whose own action ends the process (a signal ignored at the
// start stays ignored), of the suspend key, a continue and a new size, and onCrash for the
// crash signals. False, with errno, at the first that cannot be installed.
bool handleSignals(void (*onCrash)(int));
// The ending signals' own actions back, once the terminal is handed back: a signal from then on
// (the pipe signal of the last flush of standard output, say) takes its own course.
void releaseEndingSignals();
// The pipe's end a wait polls: readable once a handler has run. -1 before handleSignals.
int wakeFd();
// Empties the pipe, and takes what the handlers recorded.
Signals takeSignals();
// The ending signal recorded, left recorded; 0 when none has come.
int endingSignal();
// Empties the pipe; wake() fills it again, for a signal the next wait is to see.
void drainWakePipe();
void wake();
// The signal's own action, now: what it does when no one catches it.
void raiseUncaught(int signalNumber);
// Stops the process as the suspend key asks; returns once it is continued, with that continue
// taken and the key's handler in place again.
void stopAsAsked();

}  // namespace posix

#endif
