// The terminal's calls that differ from one C library to another, kept in this one place: how
// printed text reaches the screen buffer, the program's name, the locale's character set, and
// how the monotonic clock and the process group are read. glibc on Linux; macOS and the BSDs,
// whose stdio is the BSD one.
#include "terminal.h"

#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <sys/syscall.h>
#endif
#if defined(__APPLE__)
// newlocale and nl_langinfo_l, which glibc and the BSDs declare in <locale.h> and <langinfo.h>.
#include <xlocale.h>
#endif

#include "terminfo/terminal_abilities.h"

// The stream that takes stdout's place: BSD stdio's funopen (macOS and the BSDs; on Linux,
// libbsd's, when the build asks for it), or glibc's fopencookie. musl declares stdout a
// constant, so nothing can take its place: printed text would have to come another way, and
// none keeps its order with the console calls without losing or holding back any of it.
#if defined(DOTGOLD_FUNOPEN) || defined(__APPLE__) || defined(__FreeBSD__) || \
    defined(__OpenBSD__) || defined(__NetBSD__) || defined(__DragonFly__)
#define HOST_STDOUT_BY_FUNOPEN 1
#elif defined(__GLIBC__)
#define HOST_STDOUT_BY_FOPENCOOKIE 1
#else
#error \
    "dotgold's console host needs a C library whose stdout it can replace: glibc (fopencookie), macOS or a BSD (funopen); this one's stdout is a constant (musl), so printed text could not reach the screen buffer in order"
#endif

namespace posix {

namespace {

void (*printedTextWriter)(const char*, size_t) = nullptr;

#if HOST_STDOUT_BY_FUNOPEN
int writeToScreen(void*, const char* bytes, int count) {
    printedTextWriter(bytes, (size_t)count);
    return count;
}

FILE* openScreenStream() { return funopen(nullptr, nullptr, writeToScreen, nullptr, nullptr); }
#else
ssize_t writeToScreen(void*, const char* bytes, size_t count) {
    printedTextWriter(bytes, count);
    return (ssize_t)count;
}

FILE* openScreenStream() {
    cookie_io_functions_t functions;
    memset(&functions, 0, sizeof functions);
    functions.write = writeToScreen;
    return fopencookie(nullptr, "w", functions);
}
#endif

}  // namespace

// Unbuffered, so that text and console calls keep their order. Where the C library cannot make
// the stream, stdout is left as it was.
void Terminal::routePrintedText(void (*write)(const char* bytes, size_t count)) {
    printedTextWriter = write;
    FILE* stream = openScreenStream();
    if (!stream) return;
    setvbuf(stream, nullptr, _IONBF, 0);
    stdout = stream;
}

const char* Terminal::programName() {
#if HOST_STDOUT_BY_FUNOPEN
    return getprogname();
#else
    return program_invocation_short_name;  // glibc declares it in <errno.h>
#endif
}

// In a locale object of its own, so that the program's locale is not touched: loading a locale
// maps its files and the character set converters' cache, which the program then holds in
// memory for as long as it runs (the benchmark's peak memory shows it, bench/).
bool Terminal::localeIsUtf8() {
    locale_t asked = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
    if (!asked) return false;
    bool utf8 = console_host::namesUtf8(nl_langinfo_l(CODESET, asked));
    freelocale(asked);
    return utf8;
}

// glibc keeps clock_gettime and getpgrp apart from all else of its code that the program runs
// before its exit: the kernel maps code in windows around each page first run, so each call
// would keep a window of its own resident (bench/README.md). syscall() makes the same system
// calls from code that runs anyway; the clock without the vDSO's shortcut, which a key wait does
// not miss.
long long monotonicMs() {
    timespec now;
#if defined(__GLIBC__) && defined(SYS_clock_gettime) && __SIZEOF_LONG__ == 8
    syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
#else
    clock_gettime(CLOCK_MONOTONIC, &now);
#endif
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

pid_t processGroup() {
#if defined(__GLIBC__) && defined(SYS_getpgid)
    return (pid_t)syscall(SYS_getpgid, 0);
#else
    return getpgrp();
#endif
}

}  // namespace posix
