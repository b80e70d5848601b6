#!/usr/bin/env bash
# zip_contents.sh ARCHIVE.zip: checks that the Windows zip holds one folder with dotgold.exe, a
# 32-bit Windows program, and README.txt beside it.
set -euo pipefail
zip=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

fail() { echo "zip: $*" >&2; exit 1; }

folder=$(basename "$zip" .zip)
entries=$(cmake -E tar tf "$zip" | sort)
expected=$(printf '%s\n' "$folder/README.txt" "$folder/dotgold.exe")
[ "$entries" = "$expected" ] || fail "its entries are:"$'\n'"$entries"$'\n'"not:"$'\n'"$expected"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cmake -E tar xf "$zip")
exe=$work/$folder/dotgold.exe
# A PE file: "MZ", the PE header's offset at 0x3c, and at that header "PE\0\0" and the machine
# field, 0x014c for 32-bit x86.
[ "$(head -c 2 "$exe")" = MZ ] || fail "dotgold.exe is no Windows program"
pe=$(od -An -tu4 -j 60 -N 4 "$exe" | tr -d ' ')
signature=$(od -An -tx1 -j "$pe" -N 6 "$exe" | tr -d ' ')
[ "$signature" = 504500004c01 ] || fail "dotgold.exe is not a 32-bit x86 program (PE header: $signature)"
grep -q "dotgold" "$work/$folder/README.txt" || fail "README.txt does not say how to start dotgold"
echo "zip: $(basename "$zip"): $folder/dotgold.exe (32-bit x86) and $folder/README.txt"
