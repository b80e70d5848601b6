// A program's clock frozen at a chosen second by libfaketime, so that the game's field is known
// before it starts; and the seconds the tests and the benchmark search for a field they need.
#ifndef DOTGOLD_TEST_FROZEN_CLOCK_H
#define DOTGOLD_TEST_FROZEN_CLOCK_H

#include <semaphore.h>
#include <sys/types.h>
#include <time.h>

#include <string>
#include <vector>

// The first second searched, 2026-01-01 00:00:00 UTC, and how many after it: about two months,
// enough for every arrangement the tests ask for.
const time_t searchFrom = 1767225600;
const long searchSpan = 5000000;

// This machine's libfaketime.
extern const char* const faketimeLibrary;

// The variables that freeze the clock of a program at t, libfaketime preloaded from `preload`
// (a path the dynamic loader may expand, such as one with $LIB).
std::vector<std::string> frozenClockEnvironment(time_t t,
                                                const std::string& preload = faketimeLibrary);

// The clock value as libfaketime takes a frozen absolute time ("2026-01-01 00:00:00"), in UTC.
std::string fakeTimeString(time_t t);

// What libfaketime writes in a process beside the program's own output: when the program first
// asks for the time, a semaphore for the processes that share its clock, which glibc makes with
// one write() of a sem_t to /dev/shm. None when one for the process's pid is there already (left
// by an earlier process of that pid that was killed): libfaketime then shares nothing.
const unsigned long long frozenClockSemaphoreBytes = sizeof(sem_t);

// Removes what libfaketime leaves in /dev/shm for a process that did not end by itself (its
// semaphore and shared memory, named after its pid), so that no later process of that pid finds
// them. Only for a process that has ended and is not yet reaped: its pid is nobody else's then.
void removeFrozenClockLeftovers(pid_t pid);

#endif
