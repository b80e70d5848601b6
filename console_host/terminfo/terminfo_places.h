// Where the terminfo database may keep a terminal type's entry, in the order the files are
// tried: the directory TERMINFO names, ~/.terminfo, each directory of TERMINFO_DIRS, then the
// system's own. In each directory the entry is the file named as the type, in a directory
// named by the type's first letter ("x/xterm"), or by that letter's code in hex ("78/xterm"),
// as on a file system that does not tell letters' cases apart (macOS). No system calls.
#ifndef DOTGOLD_CONSOLE_HOST_TERMINFO_PLACES_H
#define DOTGOLD_CONSOLE_HOST_TERMINFO_PLACES_H

#include <stddef.h>

namespace console_host {

// What the environment says (null where it says nothing), and the build's own list.
struct TerminfoPlaces {
    const char* terminfo;      // TERMINFO: one directory
    const char* home;          // HOME: its .terminfo
    const char* terminfoDirs;  // TERMINFO_DIRS: directories parted by ':'; an empty one is skipped
    const char* systemDirs;    // the system's directories, parted by ':'
};

// Whether a terminal type can name an entry's file: not empty, no '/', and not "." or "..",
// so that TERM can only ever name a file inside the database's directories.
bool namesTerminfoFile(const char* type);

// The files to try for a type, one at a time. A type that names no file has none; a path
// longer than the caller's room is passed over.
class TerminfoPaths {
public:
    TerminfoPaths(const char* type, const TerminfoPlaces& places);
    // The next file into path (capacity bytes, with its 0); false when none is left.
    bool next(char* path, size_t capacity);

private:
    // A place in the environment or the build: one directory, or a list of them.
    struct Source {
        const char* text;  // null where there is none
        bool list;         // parted by ':'
        const char* suffix;
    };
    bool nextDirectory();

    const char* type_;
    Source sources_[4];
    int source_ = 0;
    const char* cursor_ = nullptr;  // in sources_[source_]: what is still to come
    const char* dir_ = nullptr;
    size_t dirLength_ = 0;
    int form_ = 2;  // in the directory: 0 by letter, 1 by its code in hex, 2 both tried
};

}  // namespace console_host

#endif
