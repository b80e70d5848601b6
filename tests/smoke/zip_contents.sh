#!/usr/bin/env bash
# zip_contents.sh ARCHIVE.zip: checks that the Windows zip holds one folder with dotgold.exe, a
# Windows program of the width its name says (-win32: 32-bit x86, -win64: x86-64), and
# README.txt beside it, which names every key.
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
# field, 0x014c for 32-bit x86, 0x8664 for x86-64.
case $folder in
*-win64) machine=6486 width=x86-64 ;;
*) machine=4c01 width="32-bit x86" ;;
esac
[ "$(head -c 2 "$exe")" = MZ ] || fail "dotgold.exe is no Windows program"
pe=$(od -An -tu4 -j 60 -N 4 "$exe" | tr -d ' ')
signature=$(od -An -tx1 -j "$pe" -N 6 "$exe" | tr -d ' ')
[ "$signature" = 50450000$machine ] || fail "dotgold.exe is not a $width program (PE header: $signature)"
readme=$work/$folder/README.txt
grep -q "dotgold" "$readme" || fail "README.txt does not say how to start dotgold"
for key in "arrow keys" "H P K M" "Enter" "Escape" "Press any key"; do
    grep -qF "$key" "$readme" || fail "README.txt does not name \"$key\""
done
echo "zip: $(basename "$zip"): $folder/dotgold.exe ($width) and $folder/README.txt"
