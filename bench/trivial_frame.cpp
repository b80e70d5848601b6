// The least a full-screen terminal program does, to compare the game's start-up with: its
// terminal in raw mode, one frame written in one write(), one key read, the terminal restored.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

int main() {
    int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) return 1;
    termios saved;
    tcgetattr(tty, &saved);
    termios raw = saved;
    cfmakeraw(&raw);
    tcsetattr(tty, TCSADRAIN, &raw);
    std::string frame = "\x1b[m\x1b[2J\x1b[Hitems.numberOfDots = 0";
    frame += "\x1b[1;50HScore: 0\x1b[2HHave gold == 0\x1b[10;5H\xe2\x98\xba\r\n";
    ssize_t written = write(STDOUT_FILENO, frame.data(), frame.size());
    char key;
    ssize_t got = read(tty, &key, 1);
    tcsetattr(tty, TCSADRAIN, &saved);
    return written > 0 && got == 1 ? 0 : 1;
}
