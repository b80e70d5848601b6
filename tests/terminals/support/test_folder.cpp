/*
 * Makes a temporary folder of its own for each TestFolder object, removed with it. Also writes
 * screenshots as binary PPM files named after the running googletest test and a step, into
 * $DOTGOLD_TERMINAL_SHOTS when it is set and not empty, else into SCREENSHOT_FOLDER.
 */
#include "test_folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

TestFolder::TestFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "dotgold-terminals-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the buffer itself, so it needs a writable one. On failure
    // path_ stays empty, which XtermGame::start checks before using it.
    if (mkdtemp(&pattern[0])) path_ = pattern;
}

TestFolder::~TestFolder() {
    std::error_code ignored;
    // Errors are swallowed so that the destructor never throws; an empty path means no folder was
    // made.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string keepScreenshot(const Image& shot, const std::string& step) {
    const char* chosen = getenv("DOTGOLD_TERMINAL_SHOTS");
    std::filesystem::path folder = chosen && *chosen ? chosen : SCREENSHOT_FOLDER;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "shot";
    // A value-parameterized test's name holds '/', which would otherwise make the file name point
    // into subfolders.
    for (char& c : name)
        if (c == '/') c = '_';
    std::filesystem::path file = folder / (name + "-" + step + ".ppm");
    std::ofstream(file, std::ios::binary) << shot.toPpm();
    return file.string();
}

void keepScreenshotWhenAsked(const Image& shot, const std::string& step) {
    const char* chosen = getenv("DOTGOLD_TERMINAL_SHOTS");
    if (chosen && *chosen) keepScreenshot(shot, step);
}
