/*
 * Helpers for the benchmark. findProgram searches PATH as a shell does, readWholeFile reads a file
 * as bytes, and makeWorkDirectory makes a uniquely named directory with mkdtemp. filesStartingWith
 * lists a directory's entries, and removeWorkDirectory calls it with an empty prefix to unlink
 * every entry before removing the directory.
 */
#include "tools.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

std::string findProgram(const std::string& name) {
    // A name holding a '/' is not searched for; it is returned only when it is executable.
    if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0 ? name : "";
    const char* path = getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty PATH entry stands for the current directory, as in "/bin::/usr/bin".
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string makeWorkDirectory() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/dotgold-bench.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    // mkdtemp replaces the XXXXXX in place, so the buffer holds the made name.
    return mkdtemp(name.data()) ? std::string(name.data()) : "";
}

std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        if (n.compare(0, prefix.size(), prefix) == 0) names.push_back(dir + "/" + n);
    }
    closedir(d);
    return names;
}

void removeWorkDirectory(const std::string& dir) {
    for (const std::string& f : filesStartingWith(dir, "")) unlink(f.c_str());
    rmdir(dir.c_str());
}
