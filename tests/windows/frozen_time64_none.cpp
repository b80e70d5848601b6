// The 64-bit twin of frozen_time64.cpp: a 64-bit process asks libfaketime's own functions, so
// this one replaces nothing. It is there so that the preload path, which names the library of
// each process's width ($LIB), finds one in every Wine process.
extern "C" {
int dotgold_frozen_time64_replaces_nothing = 0;
}
