#include "waiting_for_input.h"

#include <dirent.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>

#include <sstream>
#include <string>
#include <vector>

#include "proc_files.h"

namespace {

// The system call a thread (taskDir is its /proc directory) is asleep in ('S': not running,
// not stopped, not in an uninterruptible wait), with its six arguments. False when it is not
// asleep in one, or left it meanwhile ("running").
struct Call {
    long number = -1;
    unsigned long long arg[6] = {0, 0, 0, 0, 0, 0};
};
bool asleepIn(const std::string& taskDir, Call* call) {
    std::vector<std::string> stat = statFields(taskDir + "/stat");
    if (stat.empty() || stat[0] != "S") return false;
    std::istringstream text(readFile(taskDir + "/syscall"));
    text >> call->number;
    for (auto& a : call->arg) text >> std::hex >> a;
    return (bool)text;
}

// A thread (taskDir is its /proc directory) asleep in a system call that only input, another
// thread or a signal ends. Of the calls that wait for a file, those with no time limit: read and
// readv block until bytes come; poll, ppoll, select, pselect6, epoll_wait and epoll_pwait when
// given no timeout. A futex wait with no timeout is a thread parked until another thread wakes
// it (a lock, a condition): when every thread is parked or waits for input, none will.
// A timed wait is not one: the thread wakes by itself, as the game does for the key decoder's
// pause after a lone ESC, and `sleep` does.
bool asleepForGood(const std::string& taskDir) {
    Call call;
    if (!asleepIn(taskDir, &call)) return false;
    const unsigned long long* arg = call.arg;
    switch (call.number) {
    case SYS_read:
    case SYS_readv: return true;
    case SYS_poll: return (int)arg[2] < 0;
    case SYS_ppoll: return arg[2] == 0;
    case SYS_select:
    case SYS_pselect6: return arg[4] == 0;
    case SYS_epoll_wait:
    case SYS_epoll_pwait: return (int)arg[3] < 0;
    case SYS_futex: {
        int op = (int)arg[1] & 127;  // without FUTEX_PRIVATE_FLAG and FUTEX_CLOCK_REALTIME
        return (op == 0 /* FUTEX_WAIT */ || op == 9 /* FUTEX_WAIT_BITSET */) && arg[3] == 0;
    }
    default: return false;
    }
}

// A thread asleep in poll or ppoll (call) waits for a file to take output: one of the files it
// polls (an array in its memory, which its parent may read) is asked for room to write.
bool pollsForRoom(pid_t pid, const Call& call) {
    if (call.number != SYS_poll && call.number != SYS_ppoll) return false;
    const unsigned long long count = call.arg[1];
    if (count == 0 || count > 64) return false;
    std::vector<pollfd> fds((size_t)count);
    const size_t size = fds.size() * sizeof(pollfd);
    iovec here{fds.data(), size};
    iovec there{reinterpret_cast<void*>(call.arg[0]), size};
    if (process_vm_readv(pid, &here, 1, &there, 1, 0) != (ssize_t)size) return false;
    for (const pollfd& f : fds)
        if (f.events & POLLOUT) return true;
    return false;
}

}  // namespace

bool waitsToWrite(pid_t pid) {
    Call call;
    return asleepIn(procPath(pid, "task/" + std::to_string(pid)), &call) &&
           (call.number == SYS_write || call.number == SYS_writev || pollsForRoom(pid, call));
}

// Every thread, not the main one alone: a program may have others (a library's helpers, a
// tool's), and one at work while the main one waits may be about to write: a screen read then
// is read too early. The game has one thread, in every build and under valgrind, which runs it
// in the process it was started as. Under a wrapper that forks (job_host) the program under
// test is the wrapper's child, which the caller finds (pty_session.h), never the wrapper: it
// waits for its child, not for input. A Windows program under Wine is no case for this rule:
// its keys are read by Wine's console host, another process, so the Wine tests wait for what
// reaches the terminal instead.
bool waitsForInput(pid_t pid) {
    std::string tasks = procPath(pid, "task");
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return false;
    bool all = true;
    int seen = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        ++seen;
        if (!asleepForGood(tasks + "/" + entry->d_name)) {
            all = false;
            break;
        }
    }
    closedir(dir);
    return all && seen > 0;
}
