/*
 * Drives the web page through a Node script and a browser, and reads back what it saw. playPage
 * checks that node, the browser, python, puppeteer-core and the built site exist. It then writes a
 * JSON plan of sessions into a fresh temporary folder and runs drive_page.mjs on it in a child
 * process. parse turns the script's one-record-per-line output into a PageRun, in which each
 * session line opens a SessionRun that later records fill. A failure to run, or a non-zero exit,
 * goes into run.failure, and whatever was parsed is kept.
 */
#include "page_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

// Paths of the programs and scripts a run uses, from the macros of the same names; before a run,
// playPage checks node, the browser, python and the modules' puppeteer-core.
const char* const nodeProgram = NODE_PROGRAM;
const char* const browserProgram = CHROMIUM_PROGRAM;
const char* const pythonProgram = PYTHON_PROGRAM;
const char* const serverScript = SERVE_SITE_SCRIPT;
const char* const nodeModules = WEB_TEST_NODE_MODULES;
const char* const driverScript = DRIVE_PAGE_SCRIPT;

// True for any path stat can see, file or directory alike.
bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The whole file as bytes; an empty file gives an empty string, and parse then finds no sessions.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A JSON string of text that holds no control characters.
std::string quoted(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        // Only the quote and the backslash are escaped, so a"b becomes "a\"b".
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// The plan drive_page.mjs reads: where the site and tools are, the clock to start games at, and
// each session's viewport, flags, key steps, sizes, chords and optional held key. A comma goes
// before every element but the first, so an empty list is written as [].
std::string planJson(const std::string& site, time_t clock,
                     const std::vector<PageSession>& sessions) {
    std::ostringstream j;
    j << "{\"site\":" << quoted(site) << ",\"modules\":" << quoted(nodeModules)
      << ",\"browser\":" << quoted(browserProgram) << ",\"python\":" << quoted(pythonProgram)
      << ",\"server\":" << quoted(serverScript) << ",\"clock\":" << (long long)clock
      << ",\"sessions\":[";
    for (size_t s = 0; s < sessions.size(); ++s) {
        const PageSession& p = sessions[s];
        j << (s ? "," : "") << "{\"name\":" << quoted(p.name) << ",\"width\":" << p.width
          << ",\"height\":" << p.height << ",\"dpr\":" << p.dpr
          << ",\"touch\":" << (p.touch ? "true" : "false")
          << ",\"lessMotion\":" << (p.lessMotion ? "true" : "false")
          << ",\"dark\":" << (p.dark ? "true" : "false")
          << ",\"tapEscape\":" << (p.tapEscape ? "true" : "false")
          << ",\"offline\":" << (p.offline ? "true" : "false")
          << ",\"installable\":" << (p.installable ? "true" : "false")
          << ",\"probePolicy\":" << (p.probePolicy ? "true" : "false")
          << ",\"newGame\":" << (p.newGame ? "true" : "false") << ",\"blink\":" << p.blinks
          << ",\"steps\":[";
        for (size_t i = 0; i < p.steps.size(); ++i) {
            j << (i ? "," : "") << "{\"name\":" << quoted(p.steps[i].name) << ",\"keys\":[";
            for (size_t k = 0; k < p.steps[i].keys.size(); ++k)
                j << (k ? "," : "") << quoted(p.steps[i].keys[k]);
            j << "]}";
        }
        j << "],\"sizes\":[";
        for (size_t i = 0; i < p.sizes.size(); ++i)
            j << (i ? "," : "") << "[" << p.sizes[i].first << "," << p.sizes[i].second << "]";
        j << "],\"chords\":[";
        for (size_t i = 0; i < p.chords.size(); ++i) {
            j << (i ? "," : "") << "[";
            for (size_t k = 0; k < p.chords[i].size(); ++k)
                j << (k ? "," : "") << quoted(p.chords[i][k]);
            j << "]";
        }
        j << "]";
        // The hold pair, [key, milliseconds], is written only when a key to hold is given.
        if (!p.holdKey.empty()) j << ",\"hold\":[" << quoted(p.holdKey) << "," << p.holdMs << "]";
        j << "}";
    }
    j << "]}";
    return j.str();
}

// Two hex digits make one byte, so "4142" gives "AB"; a lone last digit is dropped.
std::string fromHex(const std::string& hex) {
    std::string s;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) s += (char)std::stoi(hex.substr(i, 2), 0, 16);
    return s;
}

// Each line is a keyword and its fields. Records after a session line belong to that session. A px
// or viewport record follows a capture, edge and key records follow a viewport, and kx follows a
// key. A record out of that order, or one with an unknown keyword, is stored as an error instead.
void parse(const std::string& text, PageRun& run) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        // rest is the line after the keyword and one space, for records whose field is the whole
        // remainder.
        std::string rest = line.size() > word.size() + 1 ? line.substr(word.size() + 1) : "";
        if (word == "error") {
            run.errors.push_back(rest);
            continue;
        }
        if (word == "session") {
            run.sessions.push_back(SessionRun());
            run.sessions.back().name = rest;
            continue;
        }
        if (run.sessions.empty()) {
            run.errors.push_back("drive_page.mjs wrote " + word + " before any session");
            continue;
        }
        SessionRun& s = run.sessions.back();
        if (word == "fetched") {
            Fetched f;
            in >> f.url >> f.status >> f.encoding >> f.bytes >> f.initiator;
            s.fetched.push_back(f);
        } else if (word == "policy") {
            s.policy = rest;
        } else if (word == "capture") {
            Capture c;
            in >> c.name >> c.x >> c.y >> c.w >> c.h >> c.imageW >> c.imageH;
            s.captures.push_back(c);
        } else if (word == "px" && !s.captures.empty()) {
            std::vector<unsigned char> row;
            row.reserve(rest.size());
            // Each character is one pixel's code: '0' to '9' give 0 to 9, and the letters count on
            // from 'a' as 10, so 'w' is 32, the code console_pixels gives a colour outside the
            // console's palette.
            for (char c : rest) row.push_back((unsigned char)(c <= '9' ? c - '0' : c - 'a' + 10));
            s.captures.back().rows.push_back(row);
        } else if (word == "frames") {
            int n = -1;
            in >> n;
            s.frames.push_back(n);
        } else if (word == "text") {
            s.texts.push_back(fromHex(rest));
        } else if (word == "viewport" && !s.captures.empty()) {
            Layout l;
            // A layout keeps a copy of the capture before it as the console's place on the page.
            l.console = s.captures.back();
            int turn = 0;
            in >> l.viewportW >> l.viewportH >> l.scrollW >> turn;
            l.turn = turn != 0;
            s.layouts.push_back(l);
        } else if (word == "edge" && !s.layouts.empty()) {
            // Edge values are read as hex numbers until the line runs out.
            std::string hex;
            while (in >> hex) s.layouts.back().edge.push_back(std::stol(hex, nullptr, 16));
        } else if (word == "key" && !s.layouts.empty()) {
            KeyBox k;
            in >> k.name >> k.x >> k.y >> k.w >> k.h;
            s.layouts.back().keys.push_back(k);
        } else if (word == "kx" && !s.layouts.empty() && !s.layouts.back().keys.empty()) {
            s.layouts.back().keys.back().pixels.push_back(rest);
        } else if (word == "tapped") {
            in >> s.tapped;
        } else if (word == "held") {
            in >> s.held >> s.heldAfter;
        } else if (word == "repeats") {
            // Repeat times are read until the line runs out or a field is not a number.
            double ms;
            while (in >> ms) s.repeats.push_back(ms);
        } else if (word == "chord") {
            Chord c;
            in >> c.name >> c.codesGiven >> c.frames;
            s.chords.push_back(c);
        } else if (word == "escapetap") {
            in >> s.escapeTapCodes;
            std::getline(in >> std::ws, s.escapeTapState);
        } else if (word == "keysafter") {
            in >> s.keysAfterTheEnd;
        } else if (word == "installability") {
            s.installability = rest;
        } else if (word == "probe") {
            s.probe = rest;
        } else if (word == "end") {
            s.endStatus = rest;
        } else if (word == "endtext") {
            s.endText = rest;
        } else {
            run.errors.push_back("drive_page.mjs wrote a line it should not: " +
                                 line.substr(0, 80));
        }
    }
}

}  // namespace

// When a needed tool or the built page is missing, only failure is set, naming the package or
// build step that provides it.
PageRun playPage(const std::string& site, time_t clock, const std::vector<PageSession>& sessions) {
    PageRun run;
    const std::pair<std::string, std::string> needed[] = {
        {nodeProgram, "node (Debian: nodejs)"},
        {browserProgram, "the browser (Debian: chromium)"},
        {pythonProgram, "python3 (Debian: python3)"},
        {std::string(nodeModules) + "/puppeteer-core/package.json",
         "puppeteer-core (cmake --build --preset native --target web_test_packages: npm ci)"},
        {site + "/index.html", "the web page (cmake --preset web && cmake --build --preset web)"},
        {site + "/dotgold.wasm", "the web page's program (cmake --build --preset web)"},
    };
    for (const auto& n : needed)
        if (!exists(n.first)) {
            run.failure = "missing: " + n.second + ", looked for at " + n.first;
            return run;
        }

    // mkdtemp replaces the Xs in place, so the name must be a writable array.
    char folderTemplate[] = "/tmp/dotgold-web-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        run.failure = "no folder for the run";
        return run;
    }
    const std::string folder = folderTemplate;
    const std::string plan = folder + "/plan.json", out = folder + "/screens.txt",
                      errors = folder + "/errors.txt";
    // The temporary stream is closed at the end of this statement, so the plan is on disk before
    // node starts.
    std::ofstream(plan) << planJson(site, clock, sessions);

    pid_t pid = fork();
    if (pid == 0) {
        // In the child, node's output and errors both go to errors.txt, which is read back only
        // when the script fails; if the file cannot be opened, they go where the test's own output
        // goes.
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execl(nodeProgram, nodeProgram, driverScript, plan.c_str(), out.c_str(), (char*)nullptr);
        // Reached only when execl fails; _exit skips the exit handlers and stdio buffers the child
        // shares with the parent through fork, and 127 is the shell's code for a command that
        // could not be run.
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        run.failure = "node could not be run";
    } else {
        // The output is parsed even when the script failed, so what it wrote before failing is
        // kept beside the failure.
        parse(readFile(out), run);
        // status is the raw wait status, not the exit code.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            run.failure = "drive_page.mjs failed (status " + std::to_string(status) +
                          "): " + readFile(errors);
    }
    // rmdir removes the folder only once it is empty, so it must follow the three unlinks.
    for (const std::string& f : {plan, out, errors}) unlink(f.c_str());
    rmdir(folder.c_str());
    return run;
}
