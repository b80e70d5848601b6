// A program of two threads whose waits are known, for the harness's own tests of "the program
// waits for a key": the main thread copies what it reads from the terminal back to it, while
// the other one either waits on a condition that nothing signals (no time limit: "untimed") or
// sleeps for a minute at a time ("timed").
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

int main(int argc, char** argv) {
    const bool timed = argc > 1 && strcmp(argv[1], "timed") == 0;
    std::mutex m;
    std::condition_variable never;
    std::thread other([&] {
        std::unique_lock<std::mutex> lock(m);
        for (;;) {
            if (timed)
                never.wait_for(lock, std::chrono::minutes(1));
            else
                never.wait(lock);
        }
    });
    other.detach();
    const char ready[] = "ready\r\n";
    if (write(STDOUT_FILENO, ready, sizeof ready - 1) < 0) return 1;
    char c;
    while (read(STDIN_FILENO, &c, 1) == 1)
        if (write(STDOUT_FILENO, &c, 1) != 1) return 1;
    return 0;
}
