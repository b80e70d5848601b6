// The frozen clock for 32-bit programs built with 64-bit time (glibc 2.34 on), such as 32-bit
// Wine's own ntdll: they ask for the time through __clock_gettime64, __gettimeofday64 and
// __time64, which libfaketime 0.9.10 does not replace, so the Windows game's field came from
// the real clock. Preloaded beside libfaketime, this gives them FROZEN_TIME64_SECONDS as the
// time of day and leaves every other clock (the monotonic one Wine times its waits on) running.
//
// Built on its own with -nostdlib against the 32-bit C library: it needs no header and no
// runtime of its own, only getenv and dlsym.
typedef long long Seconds;
struct Timespec64 {
    Seconds tv_sec;
    Seconds tv_nsec;
};
struct Timeval64 {
    Seconds tv_sec;
    Seconds tv_usec;
};

extern "C" {
char* getenv(const char*);
void* dlsym(void*, const char*);
}

namespace {

void* const nextLibrary = (void*)-1;  // RTLD_NEXT
const int clockRealtime = 0;
const int clockRealtimeCoarse = 5;

bool frozenSeconds(Seconds* seconds) {
    const char* text = getenv("FROZEN_TIME64_SECONDS");
    if (!text || !*text) return false;
    Seconds n = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
        n = n * 10 + (*text - '0');
    }
    *seconds = n;
    return true;
}

// Looked up on first use; two threads doing so at once store the same value.
int (*realClockGettime)(int, Timespec64*);
int (*realGettimeofday)(Timeval64*, void*);

}  // namespace

extern "C" {

int __clock_gettime64(int clock, Timespec64* ts) {
    Seconds s;
    if ((clock == clockRealtime || clock == clockRealtimeCoarse) && ts && frozenSeconds(&s)) {
        ts->tv_sec = s;
        ts->tv_nsec = 0;
        return 0;
    }
    if (!realClockGettime)
        realClockGettime = (int (*)(int, Timespec64*))dlsym(nextLibrary, "__clock_gettime64");
    return realClockGettime(clock, ts);
}

int __gettimeofday64(Timeval64* tv, void* tz) {
    Seconds s;
    if (tv && !tz && frozenSeconds(&s)) {
        tv->tv_sec = s;
        tv->tv_usec = 0;
        return 0;
    }
    if (!realGettimeofday)
        realGettimeofday = (int (*)(Timeval64*, void*))dlsym(nextLibrary, "__gettimeofday64");
    return realGettimeofday(tv, tz);
}

Seconds __time64(Seconds* t) {
    Timespec64 ts;
    if (__clock_gettime64(clockRealtime, &ts) != 0) return -1;
    if (t) *t = ts.tv_sec;
    return ts.tv_sec;
}

}  // extern "C"
