// What /proc tells of a process, beyond whether it waits for input (waiting_for_input.h alone
// decides that): its parent and children, what it has read and written, its memory.
#ifndef DOTGOLD_TEST_PROC_FILES_H
#define DOTGOLD_TEST_PROC_FILES_H

#include <sys/types.h>

#include <string>
#include <vector>

// The whole file, byte for byte; "" when it cannot be read (the process has gone, say).
std::string readFile(const std::string& path);
// "/proc/<pid>/<entry>".
std::string procPath(pid_t pid, const std::string& entry);
// The fields of a stat file (/proc/<pid>/stat, or a thread's) after the command name, which may
// hold spaces and parentheses: [0] is the state letter, [1] the parent's pid. Empty when the
// file cannot be read.
std::vector<std::string> statFields(const std::string& statPath);

// The processes whose parent is pid, from every process's stat file: this needs no kernel
// option, unlike /proc/<pid>/task/<pid>/children.
std::vector<pid_t> childrenOf(pid_t pid);

// The kernel's count of what a process (all its threads, and those that ended) has read and
// written through read() and write() and their kin, whatever the file: /proc/<pid>/io.
struct IoCounters {
    unsigned long long rchar = 0;  // bytes read
    unsigned long long wchar = 0;  // bytes written
    unsigned long long syscr = 0;  // read calls
    unsigned long long syscw = 0;  // write calls
};
// False when the file cannot be read.
bool ioCounters(pid_t pid, IoCounters* counters);

// Resident memory of a process in kB, from /proc/<pid>/status: now, and at its highest since it
// began running its program (exec).
struct Memory {
    long rssKb = -1;
    long hwmKb = -1;
};
Memory memoryOf(pid_t pid);

#endif
