// The least of a shell with job control, for the tests: runs the program named by its
// arguments as a job in the terminal's foreground. When the job stops, it takes the terminal
// back, clears the screen and says so, reads one line (what "fg" would be), then gives the
// terminal back to the job and continues it. It ends with the job's exit status, or 128 plus
// the number of the signal that ended the job.
//
// It never touches the terminal's modes: a shell that saved and restored them would hide a
// program that leaves its terminal raw while stopped.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int terminal = STDIN_FILENO;

void say(const char* text) {
    ssize_t ignored = write(STDOUT_FILENO, text, strlen(text));
    (void)ignored;
}

// One line from the terminal, raw or cooked: false at its end.
bool readLine() {
    char c;
    for (;;) {
        ssize_t n = read(terminal, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n' || c == '\r') return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: job_host program [arguments]\n");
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
        tcsetpgrp(terminal, getpid());
        for (int i = 0; i < count; ++i)
            if (!ignoredAtStart[i]) signal(shellIgnores[i], SIG_DFL);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    setpgid(job, job);  // whichever of the two runs first

    for (;;) {
        int status;
        if (waitpid(job, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            return 2;
        }
        if (WIFEXITED(status)) return WEXITSTATUS(status);
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        if (!WIFSTOPPED(status)) continue;
        tcsetpgrp(terminal, getpgrp());
        say("\x1b[H\x1b[2J[job stopped]\r\n");
        if (!readLine()) {
            kill(-job, SIGKILL);
            return 2;
        }
        say("[job continues]\r\n");
        tcsetpgrp(terminal, job);
        kill(-job, SIGCONT);
    }
}
