/*
 * Checks that the terminal tests' programs are executable on PATH and that the game's font file
 * lies in a system font folder. missingTools gathers one line per missing item, naming its Debian
 * package.
 */
#include "needed_tools.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

bool onPath(const char* program) {
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t from = 0;
    for (;;) {
        size_t end = folders.find(':', from);
        std::string folder =
            folders.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // An empty PATH entry stands for the current folder.
        if (folder.empty()) folder = ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) return false;
        from = end + 1;
    }
}

namespace {

bool fontInstalled() {
    for (const char* folder : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        // With the error_code form, a missing or unreadable folder ends that folder's walk instead
        // of throwing. The search then moves on to the next folder.
        std::error_code e;
        for (std::filesystem::recursive_directory_iterator f(folder, e), end; !e && f != end;
             f.increment(e))
            if (f->path().filename() == gameFontFile) return true;
    }
    return false;
}

}  // namespace

std::string missingTools(const std::vector<Tool>& tools, bool needFont) {
    std::string missing;
    for (const Tool& t : tools)
        if (!onPath(t.program))
            missing +=
                std::string(t.program) + " is not installed (Debian package " + t.package + ")\n";
    // The font is looked for only when the caller asks for it.
    if (needFont && !fontInstalled())
        missing += std::string("the font ") + gameFont + " is not installed (Debian package " +
                   gameFontPackage + ")\n";
    return missing;
}
