// The terminfo database through the system's shared libtinfo, loaded when an entry is looked
// up rather than linked: linked, the dynamic loader maps it and touches its pages at the
// program's start, for the rest of the run, though only the short-lived child that reads the
// entry ever calls it (terminal.cpp). Loaded there, it goes with the child.
//
// The few functions used are declared here by their X/Open curses types; the library is found
// by the soname the build took from the library it found (DOTGOLD_TERMINFO_SONAME). Where it
// cannot be loaded the terminal is unknown, as when the database has no entry for it.
#include "terminfo_lookup.h"

#include <dlfcn.h>

#ifndef DOTGOLD_TERMINFO_SONAME
#error "DOTGOLD_TERMINFO_SONAME names the shared libtinfo to load"
#endif

namespace host {

const bool terminfoBuiltIn = true;

namespace {

// The library's terminal record: only ever handed back to it.
struct Terminal;

struct Library {
    int (*setupterm)(const char*, int, int*);
    char* (*tigetstr)(const char*);
    int (*tigetnum)(const char*);
    int (*tigetflag)(const char*);
    int (*del_curterm)(Terminal*);
    Terminal** cur_term;
};

constexpr int cursesOk = 0;            // curses' OK
char* const absentString = (char*)-1;  // what tigetstr gives for a name not a string

template <typename T>
bool bind(void* handle, const char* name, T* to) {
    *to = reinterpret_cast<T>(dlsym(handle, name));
    return *to != nullptr;
}

bool bindAll(void* handle, Library* l) {
    return bind(handle, "setupterm", &l->setupterm) && bind(handle, "tigetstr", &l->tigetstr) &&
           bind(handle, "tigetnum", &l->tigetnum) && bind(handle, "tigetflag", &l->tigetflag) &&
           bind(handle, "del_curterm", &l->del_curterm) && bind(handle, "cur_term", &l->cur_term);
}

bool readEntry(const Library& l, const char* term, int fd, TerminfoEntry* entry) {
    int error = 0;
    // With a place for the error, a missing entry is reported there rather than printed.
    if (l.setupterm(term, fd, &error) != cursesOk) return false;
    const char* cup = l.tigetstr("cup");
    entry->cursorAddress = cup != nullptr && cup != absentString;
    entry->colours = l.tigetnum("colors");
    entry->backColourErase = l.tigetflag("bce") > 0;
    l.del_curterm(*l.cur_term);
    return true;
}

}  // namespace

// The library stays open: what setupterm allocates and del_curterm leaves (its caches) is held
// by the library's own data, and closing it would leave that memory held by nothing. In the
// child it all goes when the child ends.
bool lookUpTerminfo(const char* term, int fd, TerminfoEntry* entry) {
    void* handle = dlopen(DOTGOLD_TERMINFO_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return false;
    Library library;
    return bindAll(handle, &library) && readEntry(library, term, fd, entry);
}

}  // namespace host
