// Key codes waiting to be read with _getch, oldest first. Fixed size: when a burst of input
// fills it, further keys are dropped rather than taking memory.
#ifndef DOTGOLD_CONSOLE_HOST_KEY_QUEUE_H
#define DOTGOLD_CONSOLE_HOST_KEY_QUEUE_H

#include <stddef.h>
#include <stdint.h>

namespace console_host {

class KeyQueue {
public:
    static const size_t capacity = 256;

    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    bool full() const { return count_ == capacity; }
    // A key code 0..255; false (and dropped) when the queue is full.
    bool push(uint8_t code) {
        if (full()) return false;
        codes_[(first_ + count_) % capacity] = code;
        ++count_;
        return true;
    }
    // Only when not empty.
    uint8_t pop() {
        uint8_t code = codes_[first_];
        first_ = (first_ + 1) % capacity;
        --count_;
        return code;
    }

private:
    uint8_t codes_[capacity] = {};
    size_t first_ = 0;
    size_t count_ = 0;
};

}  // namespace console_host

#endif
