// Whether a program file asks for a program interpreter: the dynamic loader (PT_INTERP in its
// ELF program headers) that maps its shared libraries, and the libraries LD_PRELOAD names
// before them. A program without one (linked statically, -static or -static-pie) never loads
// libfaketime, so its clock cannot be frozen and the benchmark runs it at the real clock. No
// system calls: the file's bytes in, the answer out.
#ifndef DOTGOLD_BENCH_PROGRAM_INTERPRETER_H
#define DOTGOLD_BENCH_PROGRAM_INTERPRETER_H

#include <optional>
#include <string>

// True when the ELF file names a program interpreter, false when it names none; nullopt when
// the bytes are not a little-endian ELF file whose program headers they hold whole.
std::optional<bool> namesProgramInterpreter(const std::string& file);

#endif
