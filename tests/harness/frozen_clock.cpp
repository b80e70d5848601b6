#include "frozen_clock.h"

#include <unistd.h>

#include "environment.h"

const char* const faketimeLibrary = FAKETIME_LIBRARY;

std::vector<std::string> frozenClockEnvironment(time_t t, const std::string& preload) {
    return {
        appendedTo("LD_PRELOAD", preload),
        "FAKETIME=" + fakeTimeString(t),
        // The pause after a lone ESC, and Wine's waits, are timed on the monotonic clock: it runs.
        "FAKETIME_DONT_FAKE_MONOTONIC=1",
        // libfaketime reads its absolute time as local time.
        "TZ=UTC",
        // Files keep their true times. Nothing the tests run needs them frozen, and Wine compares
        // the time of its wine.inf with the one it noted in the prefix, and updates the prefix
        // (printing over the program's screen) when they differ.
        "NO_FAKE_STAT=1",
        // A sanitizer build wants its runtime to be the first library loaded, and libfaketime is.
        // LeakSanitizer stays on: it checks the game at every normal end. (It cannot work in a
        // process that a tracer such as strace holds, but nothing runs the game under one.)
        appendedTo("ASAN_OPTIONS", "verify_asan_link_order=0"),
    };
}

std::string fakeTimeString(time_t t) {
    tm utc;
    gmtime_r(&t, &utc);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    return text;
}

void removeFrozenClockLeftovers(pid_t pid) {
    const std::string id = std::to_string(pid);
    unlink(("/dev/shm/sem.faketime_sem_" + id).c_str());
    unlink(("/dev/shm/faketime_shm_" + id).c_str());
}
