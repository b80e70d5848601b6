/*
 * Reads /proc text files whole and parses the few kinds the harness needs: stat fields after the
 * command name, a process's children found by scanning every process's stat, the io counters, and
 * the resident memory lines of status. Every reader starts from readFile, so a process that has
 * gone gives empty text, and each parser then falls back to an empty list, false or -1.
 */
#include "proc_files.h"

#include <ctype.h>
#include <dirent.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string procPath(pid_t pid, const std::string& entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::vector<std::string> statFields(const std::string& statPath) {
    std::string stat = readFile(statPath);
    // rfind, not find: the command name may itself hold ')', so only the last one ends it; "12 (a)
    // b) S 1" gives the fields "S" and "1".
    size_t close = stat.rfind(')');
    std::vector<std::string> fields;
    if (close == std::string::npos) return fields;
    std::istringstream rest(stat.substr(close + 1));
    for (std::string f; rest >> f;) fields.push_back(f);
    return fields;
}

std::vector<pid_t> childrenOf(pid_t pid) {
    std::vector<pid_t> children;
    DIR* dir = opendir("/proc");
    if (!dir) return children;
    while (dirent* entry = readdir(dir)) {
        // Only numeric entries are processes; names such as "self" are skipped.
        if (!isdigit((unsigned char)entry->d_name[0])) continue;
        std::vector<std::string> fields =
            statFields(std::string("/proc/") + entry->d_name + "/stat");
        // A process that ended during the scan has no readable stat, gives no fields and is passed
        // over.
        if (fields.size() > 1 && atol(fields[1].c_str()) == pid)
            children.push_back((pid_t)atol(entry->d_name));
    }
    closedir(dir);
    return children;
}

bool ioCounters(pid_t pid, IoCounters* counters) {
    const std::pair<const char*, unsigned long long*> fields[] = {
        {"rchar:", &counters->rchar},
        {"wchar:", &counters->wchar},
        {"syscr:", &counters->syscr},
        {"syscw:", &counters->syscw},
    };
    std::istringstream io(readFile(procPath(pid, "io")));
    std::string name;
    unsigned long long value = 0;
    size_t found = 0;
    // Reads "name: value" pairs until one fails to parse; counters whose names never appear keep
    // their old values, and an unreadable file gives no pairs at all, so found stays 0 and the
    // result is false.
    while (io >> name >> value)
        for (const auto& f : fields)
            if (name == f.first) {
                *f.second = value;
                ++found;
            }
    return found == sizeof fields / sizeof fields[0];
}

Memory memoryOf(pid_t pid) {
    std::istringstream status(readFile(procPath(pid, "status")));
    Memory m;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string name;
        long kb = -1;
        fields >> name >> kb;
        // A status with no such line leaves the field at -1.
        if (name == "VmRSS:") m.rssKb = kb;
        if (name == "VmHWM:") m.hwmKb = kb;
    }
    return m;
}
