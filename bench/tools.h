// Small helpers of the benchmark: programs on PATH, files, a work directory.
#ifndef DOTGOLD_BENCH_TOOLS_H
#define DOTGOLD_BENCH_TOOLS_H

#include <string>
#include <vector>

// The path of a program found on PATH (or the name itself when it holds a '/'); "" when none.
std::string findProgram(const std::string& name);

std::string readWholeFile(const std::string& path);

// A fresh directory under TMPDIR (or /tmp); "" when it cannot be made.
std::string makeWorkDirectory();

// Files in dir whose names start with prefix.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix);

// Removes the files in dir, then dir.
void removeWorkDirectory(const std::string& dir);

#endif
