/*
 * Lays out a page game's field with Emscripten's rand for a clock value.
 */
#include "browser_field.h"

Placements browserPlacementsAt(time_t t) { return placementsAt(t, CLibrary::emscripten); }
