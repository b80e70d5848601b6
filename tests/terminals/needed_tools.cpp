/*
 * Checks that the programs a terminal test needs are executable files on PATH and, when asked,
 * that fontconfig knows the game font. missingTools adds one line per missing item, naming its
 * Debian package. onPath walks PATH entry by entry; the font query is run only when the
 * font-listing tool itself was found.
 */
#include "needed_tools.h"

#include <stdlib.h>
#include <unistd.h>

#include "processes.h"

bool onPath(const char* program) {
    const char* path = getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t from = 0;
    for (;;) {
        size_t end = folders.find(':', from);
        std::string folder = folders.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // An empty PATH entry, as in "/bin::/usr/bin" or a leading or trailing colon, stands for
        // the current folder.
        if (folder.empty()) folder = ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) return false;
        from = end + 1;
    }
}

std::string missingTools(const std::vector<Tool>& tools, bool needFont) {
    std::string missing;
    std::vector<Tool> all = tools;
    if (needFont) all.push_back(fontListTool);
    for (const Tool& t : all)
        if (!onPath(t.program))
            missing += std::string(t.program) + " is not installed (Debian package " + t.package + ")\n";
    // If fc-list is missing, the loop above has already named it. The font counts as missing when
    // the query fails or prints nothing for the family.
    if (needFont && onPath(fontListTool.program)) {
        CommandResult fonts = runCommand({"fc-list", std::string(":family=") + gameFont}, milliseconds(10000));
        if (!fonts.succeeded() || fonts.out.empty())
            missing += std::string("the font ") + gameFont + " is not installed (Debian package " +
                       gameFontPackage + ")\n";
    }
    return missing;
}
