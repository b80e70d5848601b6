// The VT bytes a program sent, read back as the tests look at them: a control sequence
// (ESC [ parameters final) and the console colour of an ANSI colour number. Pure.
#ifndef DOTGOLD_TEST_CONTROL_SEQUENCE_H
#define DOTGOLD_TEST_CONTROL_SEQUENCE_H

#include <stddef.h>

#include <string>
#include <vector>

struct ControlSequence {
    std::vector<int> parameters;  // an empty one as 0, its default: ESC [ ; 4 0 m is 0, 40
    bool privateMarker = false;   // a '?' among them: ESC [ ? 2 5 h
    char final = 0;
    size_t end = 0;  // the index just past the final byte
};

// The control sequence that begins at `at` (an ESC followed by '['); false when there is none
// there, or it has no final byte before the bytes end.
bool readControlSequence(const std::string& bytes, size_t at, ControlSequence* sequence);

// The console colour of an ANSI colour number 0 to 15 (red and blue trade places: the console
// counts blue as bit 0), or -1 for one beyond the sixteen.
int consoleColourOfAnsi(int ansi);

#endif
