// Printed text that standard output, not a terminal, has not taken yet: held in the order
// printed and handed out a piece at a time as the output takes it, so that a pipe whose reader
// is slow or has stopped reading holds the game up no more than a terminal that takes no output
// does. No system calls.
#ifndef DOTGOLD_CONSOLE_HOST_OUTPUT_BACKLOG_H
#define DOTGOLD_CONSOLE_HOST_OUTPUT_BACKLOG_H

#include <stddef.h>

#include <string>

namespace console_host {

class OutputBacklog {
public:
    // The most written at once: what a pipe takes whole once it has room (PIPE_BUF), as the C
    // library's buffer of a stream that is not a terminal. Less than a piece waits for more
    // text, or for the end.
    static constexpr size_t piece = 4096;
    // The most held: beyond it the game waits for the output before it prints on (some ten
    // thousand keys' worth of the game's text, while the reader reads nothing).
    static constexpr size_t limit = 1 << 20;

    void append(const char* bytes, size_t count);
    bool empty() const { return start_ == bytes_.size(); }
    // A whole piece is waiting.
    bool hasPiece() const { return bytes_.size() - start_ >= piece; }
    bool full() const { return bytes_.size() - start_ >= limit; }
    // The next bytes to write, at most a piece: *count of them.
    const char* next(size_t* count) const;
    // The output took count bytes of next()'s.
    void taken(size_t count);
    // The output takes nothing ever again.
    void clear();

private:
    std::string bytes_;
    size_t start_ = 0;  // what the output has taken of bytes_
};

}  // namespace console_host

#endif
