// The signals that concern the terminal. A handler reaches only what is static, so it does the
// least: it records the signal and wakes the main flow through a pipe, and the main flow acts
// (the terminal's wait and write). A crash cannot go back to the main flow: its handler is the
// terminal's own, which hands the terminal back itself.
#ifndef DOTGOLD_POSIX_SIGNALS_H
#define DOTGOLD_POSIX_SIGNALS_H

namespace posix {

// What the handlers recorded since the last look.
struct Signals {
    int ending;  // the number of a signal whose own action ends the process, or 0
    bool suspend;
    bool continued;
    bool resized;
};

// False, with errno, when it cannot be set up.
bool setUpWakePipe();
// The handlers of every signal whose own action ends the process (but those ignored at the
// start), of the suspend key, a continue, a new size, and onCrash for the crash signals. False,
// with errno, at the first that cannot be installed.
bool handleSignals(void (*onCrash)(int));
// The terminal handed back for good: an ending signal from then on (the pipe signal of the
// last flush of standard output, say) takes its own course at once.
void releaseEndingSignals();

// The pipe's end a wait polls: readable once a handler has run.
int wakeFd();
// The pipe emptied, and what the handlers recorded taken.
Signals takeSignals();
// The ending signal recorded, left recorded; 0 when none has come.
int endingSignal();
// The pipe emptied, and filled again for a signal the next wait is to see.
void drainWakePipe();
void wake();

// The signal's own action, now: what it does when no one catches it.
void raiseUncaught(int signalNumber);
// Stops the process as the suspend key asks; back once it is continued, that continue taken.
void stopAsAsked();
// A continue recorded is one already acted on.
void forgetContinue();

}  // namespace posix

#endif
