#!/usr/bin/env bash
# deb_contents.sh PACKAGE.deb: checks the Debian package's fields and files, unpacks it into a
# root of its own and plays a short game with the dotgold it holds.
set -euo pipefail
deb=$1
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "deb: $*" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = dotgold ] || fail "Package is \"$(field Package)\", not dotgold"
[ "$(field Section)" = games ] || fail "Section is \"$(field Section)\", not games"
[ "$(field Maintainer)" = "dotgold developers" ] || fail "Maintainer is \"$(field Maintainer)\""
# dpkg-shlibdeps found the C library the program links; the C++ runtime is linked in.
depends=$(field Depends)
[[ $depends == *libc6* ]] || fail "Depends (\"$depends\") does not name libc6"
[[ $depends != *libstdc++* ]] || fail "Depends (\"$depends\") names libstdc++, which is linked in"
[ "$(field Description | wc -l)" -ge 2 ] || fail "the Description has no long text under its summary"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }')
[ "$files" = ./usr/bin/dotgold ] || fail "it holds other files than ./usr/bin/dotgold: $files"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
"$here/play_short_game.sh" "$root/usr/bin/dotgold"
echo "deb: $(basename "$deb"): dotgold $(field Version), Depends: $depends, plays"
