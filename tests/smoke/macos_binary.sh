#!/usr/bin/env bash
# macos_binary.sh FILE ARCH: FILE is a macOS program (a Mach-O executable, not a library or an
# object file) for ARCH (x86_64 or arm64), and the only libraries it loads are the system's own
# (/usr/lib/libSystem.B.dylib, /usr/lib/libc++*.dylib), which every Mac has. Nothing here can
# run it: this reads its headers with llvm-objdump.
set -euo pipefail

if [ $# -ne 2 ]; then
    echo "usage: $0 FILE x86_64|arm64" >&2
    exit 2
fi
file=$1 arch=$2
fail() {
    echo "macos binary: $file: $*" >&2
    exit 1
}
[ -f "$file" ] || fail "no such file"

# The Mach-O header's row: magic (64-bit), CPU type, file type (MH_EXECUTE).
header=$(llvm-objdump --macho --private-header "$file") || fail "not a Mach-O file"
fields=$(awk '/^MH_/ { print $1, $2, $5; exit }' <<<"$header")
case "$arch" in
    x86_64) expected="MH_MAGIC_64 X86_64 EXECUTE" ;;
    arm64) expected="MH_MAGIC_64 ARM64 EXECUTE" ;;
    *) fail "unknown architecture $arch" ;;
esac
[ "$fields" = "$expected" ] || fail "header says '$fields', wanted '$expected':"$'\n'"$header"

# The libraries it loads: the first line is the file's own name.
libraries=$(llvm-objdump --macho --dylibs-used "$file" | tail -n +2 | awk '{ print $1 }')
[ -n "$libraries" ] || fail "loads no library at all (not even libSystem)"
grep -qx '/usr/lib/libSystem.B.dylib' <<<"$libraries" || fail "does not load libSystem"
while read -r library; do
    case "$library" in
        /usr/lib/libSystem.B.dylib | /usr/lib/libc++.1.dylib | /usr/lib/libc++abi.dylib) ;;
        *) fail "loads $library, which is not one of the system's own libraries" ;;
    esac
done <<<"$libraries"
echo "macos binary: $file is a macOS $arch executable that loads only" $libraries
