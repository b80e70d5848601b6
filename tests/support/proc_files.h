// What /proc tells of a process that the runs in a pseudo-terminal read to see it settle: its
// files, the bytes it has read, and a test over each of its threads.
#ifndef DOTGOLD_TEST_PROC_FILES_H
#define DOTGOLD_TEST_PROC_FILES_H

#include <sys/types.h>

#include <functional>
#include <string>

// The whole file, "" when it cannot be read (the process has gone, say).
std::string readFile(const std::string& path);
// "/proc/<pid>/<entry>".
std::string procPath(pid_t pid, const std::string& entry);
// Bytes the process has read through read() and its kin, from any file.
unsigned long long bytesRead(pid_t pid);
// The system call a process or thread (dir is its /proc directory) sleeps in, and the call's
// arguments. False when it is not asleep ('S') in one.
struct SystemCall {
    long number = -1;
    unsigned long long arg[6] = {0, 0, 0, 0, 0, 0};
};
bool asleepInCall(const std::string& dir, SystemCall* call);
// The process has a thread, and every one of them passes test(its /proc/<pid>/task/<tid> path).
bool everyThread(pid_t pid, const std::function<bool(const std::string&)>& test);

#endif
