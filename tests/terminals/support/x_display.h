// An X display of the test's own: Xvfb on a display number it picks itself (-displayfd), so
// that tests running at the same time never share one, and gone with the object.
#ifndef DOTGOLD_TERMINALS_X_DISPLAY_H
#define DOTGOLD_TERMINALS_X_DISPLAY_H

#include <memory>
#include <string>

#include "processes.h"

class XDisplay {
public:
    // A screen of width x height in 24-bit colour, its log in `folder`.
    XDisplay(const std::string& folder, int width, int height);

    // Waits until the server says which display it is. False, with error(), at the deadline or
    // when Xvfb ends first.
    bool start(milliseconds deadline = milliseconds(20000));
    // ":N".
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

private:
    std::string folder_;
    int width_;
    int height_;
    std::unique_ptr<BackgroundProcess> server_;
    std::string name_;
    std::string error_;
};

#endif
