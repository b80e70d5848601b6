// Any bytes from the terminal, in any split and with timeouts anywhere: the decoder never
// crashes, never gives half a two-code key, and gives the same keys whatever the split; and a
// terminal's string (ESC ] ... BEL) gives no key, whatever its text.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "terminal/key_decoder.h"

namespace {

// Two-code keys start with 0 or 224; the second code must follow in the same queue.
void drainChecked(console_host::KeyQueue& keys, std::vector<uint8_t>& out) {
    while (!keys.empty()) {
        uint8_t code = keys.pop();
        out.push_back(code);
        if (code == 0 || code == 224) {
            if (keys.empty()) abort();
            out.push_back(keys.pop());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte chooses how the rest is cut into reads; a read cut with a high bit set
    // ends in a timeout.
    uint8_t plan = data[0];
    const uint8_t* bytes = data + 1;
    size_t count = size - 1;

    console_host::KeyDecoder split, whole;
    console_host::KeyQueue splitKeys, wholeKeys;
    std::vector<uint8_t> splitOut, wholeOut;
    size_t chunk = (plan & 7) + 1;
    bool timeouts = (plan & 0x80) != 0;
    for (size_t at = 0; at < count; at += chunk) {
        size_t n = count - at < chunk ? count - at : chunk;
        split.feed(bytes + at, n, splitKeys);
        drainChecked(splitKeys, splitOut);
        if (timeouts && split.waiting()) {
            split.timeout(splitKeys);
            if (split.waiting()) abort();  // a timeout settles whatever was begun
            drainChecked(splitKeys, splitOut);
        }
    }
    if (!timeouts) {
        // Without timeouts in between, the split must not matter. Fed in pieces no larger
        // than the queue can hold, so that nothing is dropped for want of room.
        for (size_t at = 0; at < count; at += 64) {
            size_t n = count - at < 64 ? count - at : 64;
            whole.feed(bytes + at, n, wholeKeys);
            drainChecked(wholeKeys, wholeOut);
        }
        if (splitOut != wholeOut) abort();
    }
    // The same bytes, but ESC and BEL, as the text of a string no longer than the longest.
    std::vector<uint8_t> string = {0x1B, ']'};
    for (size_t i = 0; i < count && string.size() <= (size_t)console_host::longestTerminalString;
         ++i)
        if (bytes[i] != 0x1B && bytes[i] != 0x07) string.push_back(bytes[i]);
    string.push_back(0x07);
    console_host::KeyDecoder stringDecoder;
    console_host::KeyQueue stringKeys;
    stringDecoder.feed(string.data(), string.size(), stringKeys);
    if (!stringKeys.empty() || stringDecoder.waiting()) abort();
    return 0;
}
