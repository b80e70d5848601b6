/*
 * Reads /proc for the pty runs: whole files, a process's rchar count, whether a thread sleeps in a
 * system call and with which arguments, and a check over each thread.
 */
#include "proc_files.h"

#include <dirent.h>

#include <fstream>
#include <sstream>

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string procPath(pid_t pid, const std::string& entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

unsigned long long bytesRead(pid_t pid) {
    std::istringstream io(readFile(procPath(pid, "io")));
    std::string name;
    unsigned long long value = 0;
    // Scans name/value pairs of the io file; an unreadable file or one with no rchar line gives 0.
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return 0;
}

bool asleepInCall(const std::string& dir, SystemCall* call) {
    // The state letter comes after the command name, which may hold spaces and parentheses.
    std::string stat = readFile(dir + "/stat");
    size_t close = stat.rfind(')');
    // stat[close + 2] is the state letter that follows ") "; only 'S', an interruptible sleep,
    // counts.
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S')
        return false;
    std::istringstream text(readFile(dir + "/syscall"));
    text >> call->number;
    // The call number is read in decimal, then all six arguments in hex; fewer fields than that
    // leave the stream failed.
    for (auto& a : call->arg) text >> std::hex >> a;
    return bool(text);  // not so for "running", or a thread not in a system call
}

bool everyThread(pid_t pid, const std::function<bool(const std::string&)>& test) {
    std::string tasks = procPath(pid, "task");
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return false;
    bool all = true;
    int seen = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        ++seen;
        if (!test(tasks + "/" + entry->d_name)) {
            all = false;
            break;
        }
    }
    closedir(dir);
    // seen > 0 keeps a task directory with no thread entries from passing.
    return all && seen > 0;
}
