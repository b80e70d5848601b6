/*
 * Turns a terminal type and the places named by the environment and the build into candidate entry
 * paths, one per call to next. The constructor fixes the order of the four sources, and an
 * unusable type starts it past the last one. next works as a small state machine. When form_ is 2,
 * nextDirectory fetches the next non-empty directory. Then form 0 builds the letter path and form
 * 1 the hex path. cursor_ keeps the place in a ':' list between calls.
 */
#include "terminfo/terminfo_places.h"

#include <string.h>

namespace console_host {

bool namesTerminfoFile(const char* type) {
    return type && *type && !strchr(type, '/') && strcmp(type, ".") != 0 && strcmp(type, "..") != 0;
}

TerminfoPaths::TerminfoPaths(const char* type, const TerminfoPlaces& places)
    : type_(type),
      sources_{{places.terminfo, false, ""},
               {places.home, false, "/.terminfo"},
               {places.terminfoDirs, true, ""},
               {places.systemDirs, true, ""}} {
    // Index 4 is past sources_, so nextDirectory fails at once and next yields no path at all.
    if (!namesTerminfoFile(type)) source_ = 4;
}

// The next directory of the sources, empty ones passed over.
bool TerminfoPaths::nextDirectory() {
    for (; source_ < 4; ++source_, cursor_ = nullptr) {
        const Source& s = sources_[source_];
        if (!s.text) continue;
        if (!cursor_) cursor_ = s.text;
        while (*cursor_) {
            const char* end = s.list ? strchr(cursor_, ':') : nullptr;
            if (!end) end = cursor_ + strlen(cursor_);
            dir_ = cursor_;
            dirLength_ = (size_t)(end - cursor_);
            // The ':' is stepped over, so "a::b" gives an empty directory, which the length check
            // below passes over.
            cursor_ = *end ? end + 1 : end;
            if (dirLength_ > 0) return true;
        }
    }
    return false;
}

bool TerminfoPaths::next(char* path, size_t capacity) {
    static const char hex[] = "0123456789abcdef";
    for (;;) {
        if (form_ == 2) {
            if (!nextDirectory()) return false;
            form_ = 0;
        }
        const unsigned char first = (unsigned char)type_[0];
        const char letter[2] = {(char)first, 0};
        const char code[3] = {hex[first >> 4], hex[first & 15], 0};
        const char* subdirectory = form_ == 0 ? letter : code;
        const char* suffix = sources_[source_].suffix;
        ++form_;
        size_t suffixLength = strlen(suffix), subLength = strlen(subdirectory);
        size_t typeLength = strlen(type_);
        size_t length = dirLength_ + suffixLength + 1 + subLength + 1 + typeLength;
        // The path is directory, suffix, '/', subdirectory, '/' and type. For example,
        // "/usr/share/terminfo", "x" and "xterm" give 19+0+1+1+1+5 = 27, which needs a capacity of
        // at least 28 for the 0; a shorter path is skipped, not cut.
        if (length >= capacity) continue;
        char* p = path;
        memcpy(p, dir_, dirLength_);
        p += dirLength_;
        memcpy(p, suffix, suffixLength);
        p += suffixLength;
        *p++ = '/';
        memcpy(p, subdirectory, subLength);
        p += subLength;
        *p++ = '/';
        memcpy(p, type_, typeLength + 1);
        return true;
    }
}

}  // namespace console_host
