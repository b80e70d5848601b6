// Preloaded into the native game for the comparison with the web page: its C library's srand
// and rand give way to those of the page's C library (Emscripten's, c_library_rand.h), so that
// both games lay out the same field for the same clock. Nothing else of the native game changes.
#include "c_library_rand.h"

namespace {
EmscriptenRand generator;
}

extern "C" {

void srand(unsigned seed) noexcept { generator.seed(seed); }

int rand(void) noexcept { return generator.next(); }

}  // extern "C"
