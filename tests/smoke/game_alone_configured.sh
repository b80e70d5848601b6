#!/usr/bin/env bash
# game_alone_configured.sh BUILD_DIR TRACE: checks that a configure with the tests off (TRACE from
# its --trace-expand --trace-redirect) needed nothing of the tests: no CMake file of tests/ or
# bench/ ran, no lookup named a test package, and none of them is in the cache.
set -euo pipefail
build_dir=$1
trace=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)

fail() { echo "game alone: $*" >&2; exit 1; }

[ -f "$build_dir/CMakeCache.txt" ] || fail "no CMakeCache.txt in $build_dir"
# The trace holds the project's own files: a trace in another form would pass every check below.
grep -q "^$source_dir/CMakeLists.txt(" "$trace" || fail "$trace shows no line of $source_dir/CMakeLists.txt"

ran=$(grep -oE "^$source_dir/(tests|bench)/[^(]*" "$trace" | sort -u || true)
[ -z "$ran" ] || fail "the configure ran CMake files of the tests: $ran"

# The packages only the tests and the benchmark use, as their lookups and cache entries name them.
test_packages='gtest|gmock|vterm|faketime|wine|mingw|UTIL_LIBRARY'
lookups=$(grep -E '\):\s+find_(package|library|path|program|file)\(' "$trace" | grep -iE "$test_packages" || true)
[ -z "$lookups" ] || fail "the configure looked up test packages: $lookups"
cached=$(grep -iE "^[^#/]*($test_packages)" "$build_dir/CMakeCache.txt" || true)
[ -z "$cached" ] || fail "the cache holds test packages: $cached"

echo "game alone: configured without any file of tests/ or bench/ and without a test package"
