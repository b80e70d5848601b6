/*
 * Turns the text of an strace log into frames. Each line is parsed into a Call: its name, its
 * first numeric argument, its first string decoded and its result. framesOfTrace follows opens and
 * closes of /dev/tty to know which descriptor the keys arrive on. Each positive read from it
 * starts a new frame holding the key's bytes, and each positive write to descriptor 1 is added to
 * the newest frame, so writes before the first key read go to the first frame.
 */
#include "strace_log.h"

#include <ctype.h>
#include <stdlib.h>

#include <sstream>

namespace {

// The fields hold only what parseCall found on one line; fd stays -1 when the first argument is
// not a number, such as openat's AT_FDCWD.
struct Call {
    std::string name;
    long fd = -1;          // the first argument, when it is a number
    std::string text;      // the first string argument, decoded
    bool textCut = false;  // strace printed only the start of it
    long result = -1;
};

// -1 for any character that is not a hex digit, which decodeString uses to reject a short \x
// escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A C string as strace prints it, from the opening quote at *i; *i ends after it.
std::string decodeString(const std::string& s, size_t* i, bool* cut) {
    std::string out;
    // k starts past the opening quote, and the loop stops at the first quote not after a
    // backslash, so an escaped quote stays in the text.
    size_t k = *i + 1;
    while (k < s.size() && s[k] != '"') {
        char c = s[k++];
        if (c != '\\' || k >= s.size()) {
            out += c;
            continue;
        }
        char e = s[k++];
        switch (e) {
        case 'x': {
            // A \x without two hex digits after it adds nothing, and the characters after it are
            // read as plain text.
            int hi = k < s.size() ? hexValue(s[k]) : -1;
            int lo = k + 1 < s.size() ? hexValue(s[k + 1]) : -1;
            if (hi >= 0 && lo >= 0) {
                out += (char)(hi * 16 + lo);
                k += 2;
            }
            break;
        }
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        case 'f':
            out += '\f';
            break;
        default:
            // An octal escape takes up to three digits: "\101" gives 'A' (65), "\0" a zero byte.
            if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int n = 0; n < 2 && k < s.size() && s[k] >= '0' && s[k] <= '7'; ++n)
                    v = v * 8 + (s[k++] - '0');
                out += (char)v;
            } else {
                out += e;
            }
        }
    }
    *i = k + 1;
    *cut = s.compare(*i, 3, "...") == 0;
    // On return *i is past the closing quote, and *cut tells whether strace's "..." follows it,
    // its mark for a string printed only in part.
    return out;
}

// False for a line with no '(' or no " = "; framesOfTrace skips such lines.
bool parseCall(const std::string& line, Call* call) {
    size_t i = 0;
    while (i < line.size() && isdigit((unsigned char)line[i])) ++i;  // strace -f's pid
    while (i < line.size() && line[i] == ' ') ++i;
    size_t open = line.find('(', i);
    if (open == std::string::npos) return false;
    call->name = line.substr(i, open - i);
    // With -xx no string holds " = ": the last one is the result, which strace may pad to a
    // column.
    size_t equals = line.rfind(" = ");
    if (equals == std::string::npos) return false;
    call->result = strtol(line.c_str() + equals + 3, nullptr, 10);
    const char* args = line.c_str() + open + 1;
    char* end;
    // "read(3, ..." gives fd 3.
    long fd = strtol(args, &end, 10);
    if (end != args) call->fd = fd;
    // Only a quote before the result counts as the call's string.
    size_t quote = line.find('"', open);
    if (quote != std::string::npos && quote < equals)
        call->text = decodeString(line, &quote, &call->textCut);
    return true;
}

}  // namespace

size_t TracedFrame::bytes() const {
    size_t n = 0;
    for (const auto& w : writes) n += w.size();
    return n;
}

std::string TracedFrame::joined() const {
    std::string s;
    for (const auto& w : writes) s += w;
    return s;
}

bool framesOfTrace(const std::string& log, std::vector<TracedFrame>* frames, std::string* error) {
    // Frame 0 collects the writes made before the first key is read.
    frames->assign(1, TracedFrame());
    long ttyFd = -1;
    bool sawKey = false;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        Call call;
        if (!parseCall(line, &call)) continue;
        if (call.name == "openat" || call.name == "open") {
            // A later open of /dev/tty replaces the descriptor followed.
            if (call.text == "/dev/tty" && call.result >= 0) ttyFd = call.result;
        } else if (call.name == "close") {
            if (call.fd == ttyFd && call.result == 0) ttyFd = -1;
        } else if (call.name == "read") {
            if (call.fd != ttyFd || ttyFd < 0 || call.result <= 0) continue;
            TracedFrame next;
            // The result bounds the key's bytes: a read of 3 bytes keeps the first 3 decoded
            // characters.
            next.key = call.text.substr(0, (size_t)call.result);
            frames->push_back(next);
            sawKey = true;
        } else if (call.name == "write") {
            if (call.fd != 1 || call.result <= 0) continue;
            // A decoded text shorter than the count written means the log did not hold the whole
            // write.
            if (call.textCut || call.text.size() < (size_t)call.result) {
                *error =
                    "a write to standard output is cut short in the log: strace's -s is too small";
                return false;
            }
            frames->back().writes.push_back(call.text.substr(0, (size_t)call.result));
        }
    }
    if (!sawKey) {
        *error = "the log holds no key read from /dev/tty";
        return false;
    }
    return true;
}
