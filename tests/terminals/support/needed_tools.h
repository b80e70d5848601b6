// The programs and the font the terminal tests run, and the Debian package of each: a test whose
// tools are missing fails and names what to install (./check installs them all).
#ifndef DOTGOLD_TERMINALS_NEEDED_TOOLS_H
#define DOTGOLD_TERMINALS_NEEDED_TOOLS_H

#include <string>
#include <vector>

struct Tool {
    const char* program;  // looked up on PATH
    const char* package;  // the Debian package that brings it
};

const Tool xvfbTool{"Xvfb", "xvfb"};
const Tool xtermTool{"xterm", "xterm"};
const Tool xwdTool{"xwd", "x11-apps"};
const Tool xwininfoTool{"xwininfo", "x11-utils"};
const Tool imageMagickTool{"convert", "imagemagick"};
const Tool tmuxTool{"tmux", "tmux"};

// The font xterm draws the game in: monospaced, with the glyphs of code page 437; its file is
// looked for in the system's font folders.
const char* const gameFont = "DejaVu Sans Mono";
const char* const gameFontFile = "DejaVuSansMono.ttf";
const char* const gameFontPackage = "fonts-dejavu-core";

// The program is an executable file in a folder of PATH.
bool onPath(const char* program);
// "" when every tool is there (and, with needFont, the font); otherwise one line for each
// missing one: "xwd is not installed (Debian package x11-apps)".
std::string missingTools(const std::vector<Tool>& tools, bool needFont = false);

#endif
