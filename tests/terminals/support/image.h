// A screenshot as pixels, read from the PPM that ImageMagick writes; rectangles of it, and the
// colours in them. Pure: no system call.
#ifndef DOTGOLD_TERMINALS_IMAGE_H
#define DOTGOLD_TERMINALS_IMAGE_H

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};
inline bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline bool operator!=(Rgb a, Rgb b) { return !(a == b); }
const Rgb black{0, 0, 0};
// "#e5e5e5".
std::string describe(Rgb c);

// A rectangle of pixels: left, top, width, height.
struct Rect {
    int x, y, w, h;
};

class Image {
public:
    Image() = default;
    Image(int width, int height, std::vector<uint8_t> rgb);
    // A binary PPM (P6, maxval 255, comments allowed); nothing when the bytes are not one.
    static std::optional<Image> fromPpm(const std::string& bytes);
    std::string toPpm() const;

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const;
    bool contains(Rect r) const;
    Image crop(Rect r) const;
    bool operator==(const Image& o) const {
        return width_ == o.width_ && height_ == o.height_ && rgb_ == o.rgb_;
    }

    // The colour most of the rectangle's pixels have (the lowest of a tie).
    Rgb mostCommon(Rect r) const;
    // The colour most of the rectangle's pixels that are not `c` have; `c` when all are.
    Rgb mostCommonOther(Rect r, Rgb c) const;
    // How many of its pixels are not `c`.
    int countOther(Rect r, Rgb c) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> rgb_;
};

#endif
