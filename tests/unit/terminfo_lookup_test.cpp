// The terminfo lookup on real files: entries compiled by ncurses' tic into folders of the
// test, looked up through the places the environment names, and this system's own database
// read as ncurses' infocmp reads it.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/terminal.h"
#include "terminfo/terminfo_lookup.h"

namespace {

// The files read as the host on this system reads them.
bool lookUp(const std::string& type, console_host::TerminfoEntry* entry) {
    static posix::Terminal terminal;
    return console_host::lookUpTerminfo(
        type.c_str(),
        [](const char* path, unsigned char* bytes, size_t capacity, size_t* size) {
            return terminal.readFile(path, bytes, capacity, size);
        },
        entry);
}

std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int s = pclose(pipe);
    if (status) *status = s;
    return out;
}

// The environment the lookup reads, set for one test and put back after it.
class TerminfoLookup : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : variables) {
            const char* value = getenv(name);
            saved.emplace_back(value ? std::make_unique<std::string>(value) : nullptr);
            unsetenv(name);
        }
        char pattern[] = "/tmp/dotgold-terminfo-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override {
        for (size_t i = 0; i < saved.size(); ++i) {
            if (saved[i])
                setenv(variables[i], saved[i]->c_str(), 1);
            else
                unsetenv(variables[i]);
        }
        (void)run("rm -rf '" + root + "'");
    }

    // tic's entry of the type with that many colours, compiled into root/folder.
    std::string compile(const std::string& folder, const std::string& type, long colours) {
        const std::string dir = root + "/" + folder;
        const std::string source = root + "/" + type + ".src";
        std::ofstream(source) << type << "|an entry of the tests,\n\tbce, colors#" << colours
                              << ", cup=\\E[%i%p1%d;%p2%dH,\n";
        int status = -1;
        std::string said =
            run("mkdir -p '" + dir + "' && tic -o '" + dir + "' '" + source + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << "tic: " << said;
        return dir;
    }
    void set(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }
    // The colours of the entry found, or -100 where none is. The lookup runs in a child process
    // with a deadline of its own, so that a lookup held up (by a pipe at an entry's place, say)
    // fails the test at once instead of holding the test program up.
    int found(const std::string& type) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe: " << strerror(errno);
            return -300;
        }
        const pid_t child = fork();
        if (child == 0) {
            console_host::TerminfoEntry entry{false, -100, false};
            int colours = lookUp(type, &entry) ? entry.colours : -100;
            _exit(write(fds[1], &colours, sizeof colours) == sizeof colours ? 0 : 1);
        }
        close(fds[1]);
        int colours = -300;
        pollfd answer{fds[0], POLLIN, 0};
        int ready;
        while ((ready = poll(&answer, 1, lookupDeadlineMs)) < 0 && errno == EINTR) {}
        if (ready == 1 && read(fds[0], &colours, sizeof colours) != sizeof colours) colours = -300;
        if (ready != 1) {
            ADD_FAILURE() << "the lookup of " << type << " did not end within " << lookupDeadlineMs
                          << " ms";
            if (child > 0) kill(child, SIGKILL);
        }
        if (child > 0) waitpid(child, nullptr, 0);
        close(fds[0]);
        return colours;
    }
    // A few files opened and read: milliseconds, even on a busy machine.
    static constexpr int lookupDeadlineMs = 10000;

    static constexpr const char* variables[] = {"TERMINFO", "HOME", "TERMINFO_DIRS"};
    std::vector<std::unique_ptr<std::string>> saved;
    std::string root;
};

// The same type in four places, a number of colours each: the first place set wins.
TEST_F(TerminfoLookup, TakesTheFirstPlaceThatHasTheEntry) {
    const std::string terminfo = compile("terminfo", "dgtest", 1);
    compile("home/.terminfo", "dgtest", 2);
    const std::string a = compile("a", "dgtest", 3), b = compile("b", "dgtest", 4);
    set("TERMINFO", terminfo);
    set("HOME", root + "/home");
    set("TERMINFO_DIRS", a + ":" + b);
    EXPECT_EQ(found("dgtest"), 1);
    unsetenv("TERMINFO");
    EXPECT_EQ(found("dgtest"), 2);
    unsetenv("HOME");
    EXPECT_EQ(found("dgtest"), 3);
    set("TERMINFO_DIRS", "::" + b + ":" + a);
    EXPECT_EQ(found("dgtest"), 4);
    // A place without the entry is passed: TERMINFO names a folder with another type only.
    set("TERMINFO", compile("other", "dgother", 5));
    EXPECT_EQ(found("dgtest"), 4);
    EXPECT_EQ(found("dgother"), 5);
    unsetenv("TERMINFO_DIRS");
    EXPECT_EQ(found("dgtest"), -100);
}

// What stands at an entry's place and is none is passed over for the next place: a file of
// other bytes, a folder, a pipe (which must not hold the lookup up), a file too short.
TEST_F(TerminfoLookup, PassesOverWhatIsNoEntry) {
    const std::string good = compile("good", "dgtest", 7);
    const struct {
        const char* what;
        void (*make)(const std::string& path);
    } impostors[] = {
        {"text", [](const std::string& p) { std::ofstream(p) << "dgtest|not compiled,\n"; }},
        {"folder", [](const std::string& p) { ASSERT_EQ(mkdir(p.c_str(), 0700), 0); }},
        {"pipe", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }},
        {"empty", [](const std::string& p) { std::ofstream{p}; }},
        {"header only", [](const std::string& p) { std::ofstream(p) << "\x1a\x01\x05"; }},
    };
    for (const auto& impostor : impostors) {
        const std::string bad = root + "/bad-" + impostor.what;
        ASSERT_EQ(mkdir(bad.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((bad + "/d").c_str(), 0700), 0);
        impostor.make(bad + "/d/dgtest");
        set("TERMINFO", bad);
        set("TERMINFO_DIRS", good);
        EXPECT_EQ(found("dgtest"), 7) << impostor.what;
    }
}

// An entry kept under its first letter's code in hex, as macOS keeps them, is found.
TEST_F(TerminfoLookup, FindsAnEntryUnderItsLetterInHex) {
    const std::string dir = compile("letters", "dgtest", 9);
    ASSERT_EQ(rename((dir + "/d").c_str(), (dir + "/64").c_str()), 0);
    set("TERMINFO", dir);
    EXPECT_EQ(found("dgtest"), 9);
}

// tic's form with numbers of 32 bits, which it writes for a number past 32767.
TEST_F(TerminfoLookup, ReadsAnEntryWithLongNumbers) {
    const std::string dir = compile("direct", "dgdirect", 0x1000000);
    std::ifstream file(dir + "/d/dgdirect", std::ios::binary);
    unsigned char magic[2] = {};
    file.read(reinterpret_cast<char*>(magic), 2);
    ASSERT_EQ(magic[0] | magic[1] << 8, 01036) << "tic wrote the entry in its short form";
    set("TERMINFO", dir);
    EXPECT_EQ(found("dgdirect"), 0x1000000);
}

// TERM never leads the lookup out of the database's folders, whatever lies where it points.
TEST_F(TerminfoLookup, TakesNoTypeThatLeadsOutOfTheFolders) {
    compile("outside/x", "secret", 3);
    const std::string inside = root + "/outside/inside";
    ASSERT_EQ(mkdir(inside.c_str(), 0700), 0);
    set("TERMINFO", inside);
    // As a path from the folder's "." entry: inside/./../x/s/secret.
    EXPECT_EQ(found("../x/s/secret"), -100);
    EXPECT_EQ(found(root + "/outside/x/s/secret"), -100);
}

// This system's database, read with nothing in the environment: for each of its entries here,
// what ncurses' infocmp says of it.
struct Said {
    bool known = false;
    bool cup = false, bce = false;
    long colours = -1;
};

Said infocmpOf(const std::string& type) {
    int status = -1;
    std::string out = run(
        "env -u TERMINFO -u TERMINFO_DIRS HOME=/nonexistent infocmp -1 '" + type + "' 2>/dev/null",
        &status);
    Said s;
    s.known = status == 0;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        line.erase(0, line.find_first_not_of('\t'));
        if (line.rfind("cup=", 0) == 0) s.cup = true;
        if (line == "bce,") s.bce = true;
        if (line.rfind("colors#", 0) == 0) s.colours = strtol(line.c_str() + 7, nullptr, 0);
    }
    return s;
}

TEST_F(TerminfoLookup, ReadsThisSystemsDatabaseAsNcursesDoes) {
    std::vector<std::string> types = {"xterm-256color", "xterm", "linux",         "screen",
                                      "vt100",          "dumb",  "tmux-256color", "ansi"};
    // And every entry of the system's folders, a few hundred at most.
    std::string listing = run("for d in $(echo '" DOTGOLD_TERMINFO_DIRS
                              "' | tr ':' ' '); do [ -d \"$d\" ] && find \"$d\" -mindepth 2 "
                              "-maxdepth 2 -type f -printf '%f\\n'; done | sort -u | head -400");
    std::istringstream names(listing);
    for (std::string name; std::getline(names, name);) types.push_back(name);
    int compared = 0;
    for (const std::string& type : types) {
        const Said said = infocmpOf(type);
        console_host::TerminfoEntry entry{!said.cup, -100, !said.bce};
        const bool listed = lookUp(type, &entry);
        EXPECT_EQ(listed, said.known) << type;
        if (!listed || !said.known) continue;
        ++compared;
        EXPECT_EQ(entry.cursorAddress, said.cup) << type;
        EXPECT_EQ(entry.colours, said.colours) << type;
        EXPECT_EQ(entry.backColourErase, said.bce) << type;
    }
    // ncurses' own base entries are on every system that has tic.
    for (const char* type : {"xterm-256color", "linux", "screen", "vt100", "dumb"})
        EXPECT_TRUE(infocmpOf(type).known) << type << ": infocmp knows no such entry here";
    EXPECT_GE(compared, 5);
    console_host::TerminfoEntry entry{};
    EXPECT_FALSE(lookUp("dotgold-no-such-terminal", &entry));
}

}  // namespace
