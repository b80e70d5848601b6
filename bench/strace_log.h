// The frames of a traced run, read from strace's log (strace -f -qq -e signal=none -xx
// -e trace=openat,close,read,write): a frame is what the program wrote to standard output
// between two reads from the terminal its keys come from (/dev/tty).
#ifndef DOTGOLD_BENCH_STRACE_LOG_H
#define DOTGOLD_BENCH_STRACE_LOG_H

#include <string>
#include <vector>

struct TracedFrame {
    // The bytes of the key read just before the frame; empty for the first frame.
    std::string key;
    // Each write() to standard output, as many bytes as it wrote.
    std::vector<std::string> writes;

    size_t bytes() const;
    std::string joined() const;
};

// False, with *error telling why, when the log holds no read from /dev/tty or a write is cut
// short in the log (strace's -s too small).
bool framesOfTrace(const std::string& log, std::vector<TracedFrame>* frames, std::string* error);

#endif
