// Whether a process waits for input: the one rule that every run in a pseudo-terminal, and the
// benchmark, settles on before it reads the screen or types the next key. Nothing else reads a
// process's waiting state from /proc.
#ifndef DOTGOLD_TEST_WAITING_FOR_INPUT_H
#define DOTGOLD_TEST_WAITING_FOR_INPUT_H

#include <sys/types.h>

// Every thread of the process sleeps in a wait that has no time limit: nothing happens in it
// until input comes (or a signal). False for a process that has gone.
bool waitsForInput(pid_t pid);

// Its main thread sleeps in a write that the file takes no more of for now (a terminal that
// reads none of what it is sent, say), or in a poll for such a file to take more: a program
// waits there where a write of its left the file no room. False for a process that has gone.
bool waitsToWrite(pid_t pid);

#endif
