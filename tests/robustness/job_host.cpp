// The least of a shell with job control, for the tests: runs the program named by its
// arguments as a job in the terminal's foreground (with --background first, as `program &`
// does: in the background, until a line is read, which is "fg"). When the job stops, it takes
// the terminal back, clears the screen and says so, reads one line, then continues the job: in
// the foreground, given the terminal back ("fg", or any other line), or in the background ("bg").
// It ends with the job's exit status, or 128 plus the number of the signal that ended the job.
//
// It never touches the terminal's modes: a shell that saved and restored them would hide a
// program that leaves its terminal raw while stopped.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

const int terminal = STDIN_FILENO;

void say(const char* text) {
    ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
    (void)ignored;
}

// The exit status job_host ends with for a job that ended with this wait status.
int endOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// One line from the terminal, raw or cooked, into *line, while the job goes on where it is (a
// stopped job can be ended by a signal sent by someone else, a background one by anything):
// true with the line; false with *ended the exit status, once the job has ended, or 2 at the
// terminal's end.
bool readLine(pid_t job, std::string* line, int* ended) {
    line->clear();
    for (;;) {
        int status;
        if (waitpid(job, &status, WNOHANG) == job && (WIFEXITED(status) || WIFSIGNALED(status))) {
            *ended = endOf(status);
            return false;
        }
        pollfd in = {terminal, POLLIN, 0};
        if (poll(&in, 1, 10) <= 0) continue;
        char c;
        ssize_t n = read(terminal, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            kill(-job, SIGKILL);
            *ended = 2;
            return false;
        }
        if (c == '\n' || c == '\r') return true;
        *line += c;
    }
}

void toForeground(pid_t job) {
    say("[job continues]\r\n");
    tcsetpgrp(terminal, job);
    kill(-job, SIGCONT);
}

}  // namespace

int main(int argc, char** argv) {
    const bool background = argc > 1 && strcmp(argv[1], "--background") == 0;
    if (background) ++argv, --argc;
    if (argc < 2) {
        fprintf(stderr, "usage: job_host [--background] program [arguments]\n");
        return 2;
    }
    // As a shell: the job's terminal signals are the job's, and the host may take the terminal
    // back from a background position.
    // A signal ignored when the host started stays ignored for the job, as a shell leaves it.
    const int shellIgnores[] = {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU};
    const int count = sizeof shellIgnores / sizeof shellIgnores[0];
    bool ignoredAtStart[count];
    for (int i = 0; i < count; ++i) {
        struct sigaction now;
        ignoredAtStart[i] =
            sigaction(shellIgnores[i], nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
        signal(shellIgnores[i], SIG_IGN);
    }

    pid_t job = fork();
    if (job < 0) return 2;
    if (job == 0) {
        setpgid(0, 0);
        if (!background) tcsetpgrp(terminal, getpid());
        for (int i = 0; i < count; ++i)
            if (!ignoredAtStart[i]) signal(shellIgnores[i], SIG_DFL);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    setpgid(job, job);  // whichever of the two runs first
    std::string line;
    int ended;
    if (background) {
        say("[job in the background]\r\n");
        if (!readLine(job, &line, &ended)) return ended;
        toForeground(job);
    }

    for (;;) {
        int status;
        if (waitpid(job, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            return 2;
        }
        if (!WIFSTOPPED(status)) return endOf(status);
        tcsetpgrp(terminal, getpgrp());
        say("\x1b[H\x1b[2J[job stopped]\r\n");
        if (!readLine(job, &line, &ended)) return ended;
        if (line == "bg") {
            say("[job continues in the background]\r\n");
            kill(-job, SIGCONT);
        } else {
            toForeground(job);
        }
    }
}
