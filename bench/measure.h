// The benchmark's runs of a program in a pseudo-terminal of the launch's size (the tests' runner,
// pty_session.h), keys typed one at a time, each once the program waits for the next. What is
// counted, the kernel counts: the bytes and write() calls of each frame from /proc/<pid>/io, the
// frame's bytes themselves as they reach the terminal, the peak memory from /proc; and, under
// callgrind, the instructions.
//
// The peak memory is the program's own high-water mark of resident memory (VmHWM) at its last
// wait for a key, not the ru_maxrss that wait4 gives: a child forked from the harness is a copy
// of the harness until its exec, and the kernel keeps a process's highest resident memory across
// exec, so ru_maxrss holds the harness's pages too (README.md says how much).
#ifndef DOTGOLD_BENCH_MEASURE_H
#define DOTGOLD_BENCH_MEASURE_H

#include <optional>
#include <string>
#include <vector>

#include "key_script.h"
#include "pty_session.h"

// What the program wrote from one wait for a key to the next: the first frame from its start
// to its first wait, then one for each key, the last (Escape) up to its end.
struct Frame {
    std::string bytes;          // as they reached the terminal
    unsigned long long writes;  // write() calls
};

struct Played {
    std::vector<Frame> frames;
    long peakKb = -1;  // the program's peak resident memory, KiB, at its last wait for a key
    // The first screen showed another field than the one asked for: no key was typed.
    bool otherField = false;
};

// Runs the program with the keys. False, with *error telling why, when the run goes wrong or
// the program writes anything beside its frames between two waits for a key (then its write()
// counts would not be the frames'), or, where a field is given, when its first screen is not
// the one the game draws for that field (played->otherField).
bool play(const Launch& launch, const std::vector<ScriptKey>& keys, Played* played,
          std::string* error, const std::optional<Placements>& field = std::nullopt);

// Instructions (callgrind's Ir) of each profile part of the program run with the keys under
// callgrind, a part ending each time the program is about to enter a function matching
// `until`; the last part runs to the program's end. Profiles in dir.
bool profileParts(const Launch& launch, const std::string& until,
                  const std::vector<ScriptKey>& keys, const std::string& dir,
                  const std::string& name, std::vector<long long>* parts, std::string* error);

// Microseconds from fork() to the program's first byte at the terminal; the program is then
// ended with Escape.
bool startupMicros(const Launch& launch, double* micros, std::string* error);

// Milliseconds from a lone ESC typed while the program waits for a key to its end: the pause in
// which the rest of a key's sequence may still come, and the way out.
bool escapeMillis(const Launch& launch, double* millis, std::string* error);

// Each command run so far, as a shell takes it, each once: the terminal's size, the variables
// it adds to the environment, then the command, and how many times it ran.
std::vector<std::string> commandsRun();

#endif
