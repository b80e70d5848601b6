#include "page_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "control_sequence.h"

namespace {

const char* const nodeProgram = NODE_PROGRAM;
const char* const browserProgram = CHROMIUM_PROGRAM;
const char* const nodeModules = WEB_TEST_NODE_MODULES;
const char* const driverScript = DRIVE_PAGE_SCRIPT;

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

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
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

std::string planJson(const std::string& site, time_t clock, const std::vector<PageStep>& steps) {
    std::ostringstream j;
    j << "{\"site\":" << quoted(site) << ",\"modules\":" << quoted(nodeModules)
      << ",\"browser\":" << quoted(browserProgram) << ",\"clock\":" << (long long)clock
      << ",\"steps\":[";
    for (size_t i = 0; i < steps.size(); ++i) {
        j << (i ? "," : "") << "{\"name\":" << quoted(steps[i].name) << ",\"keys\":[";
        for (size_t k = 0; k < steps[i].keys.size(); ++k)
            j << (k ? "," : "") << quoted(steps[i].keys[k]);
        j << "],\"pixels\":" << (steps[i].pixels ? "true" : "false") << "}";
    }
    j << "]}";
    return j.str();
}

// xterm.js's colour of a cell as drive_page.mjs writes it: a palette index, -1 for the
// default, 1000 and more for an RGB colour.
int consoleColourOfShown(int shown) {
    if (shown == -1) return -1;
    if (shown >= 0 && shown < 16) return consoleColourOfAnsi(shown);
    return -2;
}

void parse(const std::string& text, PageRun& run) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string word;
        in >> word;
        std::string rest = line.size() > word.size() + 1 ? line.substr(word.size() + 1) : "";
        if (word == "step") {
            run.screens.push_back(ShownScreen());
            run.screens.back().name = rest;
            run.pixels.push_back(PixelFigures());
        } else if (run.screens.empty() &&
                   (word == "cursor" || word == "frames" || word == "focused" || word == "row" ||
                    word == "pixels")) {
            run.errors.push_back("drive_page.mjs wrote " + word + " before any step");
        } else if (word == "cursor") {
            int visible = 0;
            in >> run.screens.back().cursorX >> run.screens.back().cursorY >> visible;
            run.screens.back().cursorVisible = visible != 0;
        } else if (word == "frames") {
            int n = -1;
            long bytes = -1;
            in >> n >> bytes;
            run.frames.push_back(n);
            run.frameBytes.push_back(bytes);
        } else if (word == "focused") {
            int f = 0;
            in >> f;
            run.focused.push_back(f != 0);
        } else if (word == "row") {
            ShownScreen& s = run.screens.back();
            std::string cell;
            int cols = 0;
            while (in >> cell) {
                unsigned cp = 0;
                int fg = 0, bg = 0;
                if (sscanf(cell.c_str(), "%u,%d,%d", &cp, &fg, &bg) != 3) {
                    run.errors.push_back("drive_page.mjs wrote a cell it should not: " + cell);
                    continue;
                }
                s.cells.push_back(
                    ShownCell{cp, consoleColourOfShown(fg), consoleColourOfShown(bg)});
                ++cols;
            }
            if (s.rows == 0) s.cols = cols;
            if (cols != s.cols) run.errors.push_back("rows of different lengths in " + s.name);
            ++s.rows;
        } else if (word == "pixels") {
            PixelFigures& p = run.pixels.back();
            p.taken = true;
            in >> p.blackShare >> p.playerLit >> p.playerCell;
            // Counted in the order of xterm.js's palette, the ANSI colours.
            for (int ansi = 0; ansi < 16; ++ansi) in >> p.colourPixels[consoleColourOfAnsi(ansi)];
        } else if (word == "refocused") {
            int r = 0;
            in >> r;
            run.refocused = r != 0;
        } else if (word == "end") {
            run.endStatus = rest;
        } else if (word == "endtext") {
            run.endText = rest;
        } else if (word == "offorigin") {
            run.offOrigin.push_back(rest);
        } else if (word == "error") {
            run.errors.push_back(rest);
        }
    }
}

}  // namespace

PageRun playPage(const std::string& site, time_t clock, const std::vector<PageStep>& steps) {
    PageRun run;
    const std::pair<std::string, std::string> needed[] = {
        {nodeProgram, "node (Debian: nodejs)"},
        {browserProgram, "the browser (Debian: chromium)"},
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

    char folderTemplate[] = "/tmp/dotgold-web-XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        run.failure = "no folder for the run";
        return run;
    }
    const std::string folder = folderTemplate;
    const std::string plan = folder + "/plan.json", out = folder + "/screens.txt",
                      errors = folder + "/errors.txt";
    std::ofstream(plan) << planJson(site, clock, steps);

    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execl(nodeProgram, nodeProgram, driverScript, plan.c_str(), out.c_str(), (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        run.failure = "node could not be run";
    } else {
        parse(readFile(out), run);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            run.failure = "drive_page.mjs failed (status " + std::to_string(status) +
                          "): " + readFile(errors);
    }
    for (const std::string& f : {plan, out, errors}) unlink(f.c_str());
    rmdir(folder.c_str());
    return run;
}
