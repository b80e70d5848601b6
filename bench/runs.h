// The benchmark's runs of the built game in an 80 x 25 pseudo-terminal, each counted from
// outside: under strace for the bytes and write() calls of every frame, under callgrind for
// the instructions, under /usr/bin/time for the peak memory, and timed to its first frame.
#ifndef DOTGOLD_BENCH_RUNS_H
#define DOTGOLD_BENCH_RUNS_H

#include <time.h>

#include <string>
#include <vector>

#include "key_script.h"
#include "strace_log.h"

const int benchCols = 80;
const int benchRows = 25;

struct Setup {
    std::string game;      // the built dotgold
    std::string trivial;   // the trivial program start-up is compared with
    std::string faketime;  // libfaketime
    std::string work;      // a directory for logs
};

// The environment entries that freeze the game's clock at t.
std::vector<std::string> frozenClock(const Setup& setup, time_t t);

// The command (argv) in a pseudo-terminal with env added to this process's environment, the
// keys typed one at a time, each once the program has settled; Escape last, then its end.
bool playKeys(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::vector<ScriptKey>& keys, std::string* error);

// The frames of a run under strace: the first screen, then one frame for each key.
bool traceFrames(const Setup& setup, const KeyScript& script, std::vector<TracedFrame>* frames,
                 std::string* error);

// Instructions (callgrind's Ir) from one wait for a key to the next: [0] from the set-up's
// end to the first wait (the first screen's pass and frame), then one for each key; the last
// (Escape) runs on to the program's end. *startup: from the program's start to the set-up's
// end, the dynamic loader included.
bool countInstructions(const Setup& setup, const KeyScript& script,
                       std::vector<long long>* perFrame, long long* startup, std::string* error);

// Instructions from the program's start until it waits for its first key, its first frame
// written: the game, and the trivial program. No libfaketime.
bool startupInstructions(const Setup& setup, long long* game, long long* trivial,
                         std::string* error);

// The peak resident memory in KiB (/usr/bin/time -v) of the program run with the keys.
bool peakMemory(const Setup& setup, const std::vector<std::string>& program,
                const std::vector<std::string>& env, const std::vector<ScriptKey>& keys, long* kib,
                std::string* error);

// Each command run so far, as a shell takes it: the variables it adds to the environment, then
// the command.
const std::vector<std::string>& commandLog();

// Microseconds from fork() to the first byte of output at the terminal, one for each run.
bool startupTimes(const std::vector<std::string>& program, const std::vector<std::string>& env,
                  int runs, std::vector<double>* micros, std::string* error);

#endif
