/*
 * Holds a screenshot as packed RGB bytes, three per pixel, row after row. fromPpm checks the
 * header and copies the pixels. at, crop and the colour counters all index those bytes at (y *
 * width + x) * 3.
 */
#include "image.h"

#include <ctype.h>
#include <stdio.h>

#include <map>

std::string describe(Rgb c) {
    // Eight bytes: '#', six hex digits and the terminator.
    char text[8];
    snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

Image::Image(int width, int height, std::vector<uint8_t> rgb)
    : width_(width), height_(height), rgb_(std::move(rgb)) {}

std::optional<Image> Image::fromPpm(const std::string& bytes) {
    size_t at = 0;
    // The next header number, past blanks and comment lines.
    auto number = [&](long* value) {
        for (;;) {
            while (at < bytes.size() && isspace((unsigned char)bytes[at])) ++at;
            if (at < bytes.size() && bytes[at] == '#') {
                while (at < bytes.size() && bytes[at] != '\n') ++at;
                continue;
            }
            break;
        }
        size_t start = at;
        *value = 0;
        while (at < bytes.size() && isdigit((unsigned char)bytes[at]) && at - start < 9)
            *value = *value * 10 + (bytes[at++] - '0');
        return at > start;
    };
    // Shorter input, or any magic number other than the binary P6, is refused.
    if (bytes.compare(0, 2, "P6") != 0) return std::nullopt;
    at = 2;
    long w, h, maxval;
    // Only 255 is accepted as maxval, so two-byte samples are never read as one-byte ones.
    if (!number(&w) || !number(&h) || !number(&maxval) || maxval != 255 || w <= 0 || h <= 0)
        return std::nullopt;
    // One blank after the maximum, then the pixels.
    if (at >= bytes.size() || !isspace((unsigned char)bytes[at])) return std::nullopt;
    // Exactly one whitespace byte is skipped; the next byte, even a blank, is already pixel data.
    ++at;
    const size_t size = (size_t)w * (size_t)h * 3;
    // A 2 by 1 image needs 6 bytes after the header. Fewer fail the check, and any bytes beyond
    // them are ignored.
    if (bytes.size() - at < size) return std::nullopt;
    return Image((int)w, (int)h,
                 std::vector<uint8_t>(bytes.begin() + (long)at, bytes.begin() + (long)(at + size)));
}

std::string Image::toPpm() const {
    std::string out = "P6\n" + std::to_string(width_) + " " + std::to_string(height_) + "\n255\n";
    out.append(rgb_.begin(), rgb_.end());
    return out;
}

Rgb Image::at(int x, int y) const {
    // For example, pixel (1,0) of a 2-wide image starts at byte 3.
    const size_t i = ((size_t)y * (size_t)width_ + (size_t)x) * 3;
    return Rgb{rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

bool Image::contains(Rect r) const {
    return r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= width_ &&
           r.y + r.h <= height_;
}

Image Image::crop(Rect r) const {
    std::vector<uint8_t> rgb;
    // A rectangle that is empty or reaches outside the image gives an empty 0 by 0 image.
    if (!contains(r)) return Image();
    rgb.reserve((size_t)r.w * (size_t)r.h * 3);
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto row = rgb_.begin() + (long)(((size_t)y * (size_t)width_ + (size_t)r.x) * 3);
        rgb.insert(rgb.end(), row, row + (long)r.w * 3);
    }
    return Image(r.w, r.h, std::move(rgb));
}

Rgb Image::mostCommonOther(Rect r, Rgb c) const {
    std::map<uint32_t, int> counts;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            Rgb p = at(x, y);
            // Each colour is packed into a 24-bit key, red highest, for counting.
            if (p != c) ++counts[(uint32_t)p.r << 16 | (uint32_t)p.g << 8 | p.b];
        }
    if (counts.empty()) return c;
    auto most = counts.begin();
    // Only a strictly greater count replaces the leader. The map is ordered, so a tie goes to the
    // lowest key.
    for (auto i = counts.begin(); i != counts.end(); ++i)
        if (i->second > most->second) most = i;
    return Rgb{(uint8_t)(most->first >> 16), (uint8_t)(most->first >> 8), (uint8_t)most->first};
}

Rgb Image::mostCommon(Rect r) const {
    std::map<uint32_t, int> counts;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            Rgb c = at(x, y);
            ++counts[(uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b];
        }
    uint32_t best = 0;
    // Starting at -1 makes the first colour win. An empty rectangle leaves best at 0 and yields
    // black.
    int most = -1;
    for (const auto& [colour, n] : counts)
        if (n > most) {
            best = colour;
            most = n;
        }
    return Rgb{(uint8_t)(best >> 16), (uint8_t)(best >> 8), (uint8_t)best};
}

int Image::countOther(Rect r, Rgb c) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) n += at(x, y) != c;
    return n;
}
