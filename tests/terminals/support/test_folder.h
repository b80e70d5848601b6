// A folder of a test's own for the files its programs leave (logs, the terminal's name, the
// status, screenshots as they are taken), removed with the object.
#ifndef DOTGOLD_TERMINALS_TEST_FOLDER_H
#define DOTGOLD_TERMINALS_TEST_FOLDER_H

#include <string>

#include "image.h"

class TestFolder {
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Writes a screenshot as <folder>/<the test's name>-<step>.ppm, where folder is
// $DOTGOLD_TERMINAL_SHOTS when set, else the build's folder for them: a failed check keeps its
// picture there. The path written, for messages.
std::string keepScreenshot(const Image& shot, const std::string& step);
// The same only when $DOTGOLD_TERMINAL_SHOTS is set: every picture a run takes, to look at.
void keepScreenshotWhenAsked(const Image& shot, const std::string& step);

#endif
