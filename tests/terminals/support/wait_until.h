// Polling a condition with a deadline: every wait of the terminal tests is one of these.
#ifndef DOTGOLD_TERMINALS_WAIT_UNTIL_H
#define DOTGOLD_TERMINALS_WAIT_UNTIL_H

#include <chrono>
#include <thread>

// Asks ready() every `step` until it holds or `deadline` has passed: its last answer.
template <class Ready>
bool waitUntil(Ready ready, std::chrono::milliseconds deadline,
               std::chrono::milliseconds step = std::chrono::milliseconds(50)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(step);
    }
}

#endif
