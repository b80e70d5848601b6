/*
 * Parses one CSI sequence by hand and maps ANSI colour numbers to console colours, with no state
 * kept between calls.
 */
#include "control_sequence.h"

bool readControlSequence(const std::string& bytes, size_t at, ControlSequence* sequence) {
    if (at + 1 >= bytes.size() || bytes[at] != '\x1b' || bytes[at + 1] != '[') return false;
    *sequence = ControlSequence();
    int number = 0;
    bool any = false;
    for (size_t i = at + 2; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c >= '0' && c <= '9') {
            number = number * 10 + (c - '0');
            any = true;
        } else if (c == ';') {
            sequence->parameters.push_back(number);
            number = 0;
            any = true;
        } else if (c == '?') {
            sequence->privateMarker = true;
        } else {
            // ESC [ ; 4 0 m gives 0, 40: the ';' pushed the empty 0, the 'm' pushes 40. ESC [ m,
            // with nothing pushed, gets its single 0 below.
            if (any || !sequence->parameters.empty()) sequence->parameters.push_back(number);
            if (sequence->parameters.empty()) sequence->parameters.push_back(0);
            sequence->final = c;
            sequence->end = i + 1;
            return true;
        }
    }
    return false;
}

int consoleColourOfAnsi(int ansi) {
    if (ansi < 0 || ansi > 15) return -1;
    // ANSI 1 becomes 4 and ANSI 4 becomes 1, bits 0 and 2 swapped; bits 1 and 3 stay.
    return (ansi & 8) | (ansi & 2) | (ansi & 1) << 2 | (ansi & 4) >> 2;
}
