// Turns the bytes a terminal sends for keys into the key codes a Windows console program reads
// with _getch. No system calls: a function of the bytes and of the timeouts it is told about.
#ifndef DOTGOLD_CONSOLE_HOST_KEY_DECODER_H
#define DOTGOLD_CONSOLE_HOST_KEY_DECODER_H

#include <stddef.h>
#include <stdint.h>

#include "core/key_queue.h"

namespace console_host {

// How long a begun escape sequence waits for its next byte before it is settled: a lone ESC
// then is the Escape key. A terminal sends a key's sequence in one write, but a slow or busy
// SSH link, a loaded machine or a multiplexer can split it, and a wait too short turns such an
// arrow into Escape, which ends the game (docs/terminals.md). 50 ms keeps arrows split by up to
// 40 ms whole, and a real Escape still ends the game well within a tenth of a second, before a
// person notices a pause.
const int escapeDelayMs = 50;

// The longest string (ESC ] ..., ESC P ..., ESC _ ..., ESC ^ ..., ESC X ...) taken whole, in
// bytes after its start. What a terminal sends such strings for (a colour, its name and
// version, a capability, an image's acknowledgement) runs to some tens of bytes; one that has
// not ended by this length never will, and the bytes after it are read as keys again.
const int longestTerminalString = 4096;

class KeyDecoder {
public:
    // Takes bytes as they arrive, in any split; the keys they complete go to keys.
    void feed(const uint8_t* bytes, size_t count, KeyQueue& keys);
    // True while an escape sequence or a terminal's string has begun and not ended.
    bool waiting() const;
    // No byte came for escapeDelayMs while waiting(): a lone ESC becomes Escape (27), a
    // sequence or a string cut short is dropped.
    void timeout(KeyQueue& keys);

    // The terminal has been asked where its cursor is (ESC [ 6 n): the next ESC [ row ; col R
    // is its answer, never a key, however late it comes. The answer has the form of F3 with a
    // modifier (ESC [ 1 ; 2 R is Shift+F3): one such key pressed before the answer comes is
    // taken for it, and the answer that follows is then F3, which the program has no use for.
    void expectCursorReport();
    // The answer, once it has come: true, with its row and column (from 1).
    bool cursorReport(int* row, int* column) const;

private:
    // More parameters than any key sequence has make the sequence one to drop.
    static const int maxParams = 2;

    enum class Stage : uint8_t {
        ground,         // between keys
        escape,         // ESC taken, nothing after it yet
        sequence,       // ESC [ or ESC O taken: parameters, intermediates, then a final byte
        linuxFunction,  // ESC [ [ taken: the linux console's F1..F5, one letter to come
        mouseReport,    // ESC [ M taken: a mouse report's three raw bytes to come
        string,         // ESC ], P, _, ^ or X taken: a string to its ST (ESC \) or BEL
    };

    void decode(uint8_t byte, KeyQueue& keys);
    void decodeGround(uint8_t byte, KeyQueue& keys);
    void decodeAfterEscape(uint8_t byte, KeyQueue& keys);
    void decodeInSequence(uint8_t byte, KeyQueue& keys);
    void decodeInString(uint8_t byte, KeyQueue& keys);
    void finishSequence(uint8_t final, KeyQueue& keys);
    void startCharacter(uint8_t lead, bool dropIt);
    void continueCharacter(uint8_t byte, KeyQueue& keys);
    void startSequence(uint8_t intro);

    Stage stage_ = Stage::ground;
    // The sequence being taken.
    uint8_t intro_ = 0;  // '[' or 'O'
    uint16_t params_[maxParams] = {0, 0};
    uint8_t paramCount_ = 0;  // parameters begun, empty ones included
    bool keyless_ = false;    // a byte or a parameter count no key sequence has: drop it at its end
    uint8_t rawBytesLeft_ = 0;
    // The string being taken: its bytes so far, and whether the last was an ESC (which a
    // backslash makes its end).
    uint16_t stringLength_ = 0;
    bool stringEscape_ = false;
    // The UTF-8 character being taken.
    uint32_t codePoint_ = 0;
    uint32_t minCodePoint_ = 0;   // below this the encoding was overlong
    uint8_t utf8Left_ = 0;        // continuation bytes still to come
    bool dropCharacter_ = false;  // it follows an ESC: Alt with a character, which has no code
    // The cursor position report asked for, and what it said.
    bool reportAwaited_ = false;
    bool reportTaken_ = false;
    uint16_t reportRow_ = 0;
    uint16_t reportColumn_ = 0;
};

}  // namespace console_host

#endif
