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
# A name and an address in angle brackets, as Debian's control files want.
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^@\>]+\>$ ]] || fail "Maintainer \"$(field Maintainer)\" is no name <address>"
# dpkg-shlibdeps found the C library, the one library the program links; the C++ runtime is
# linked in, and the terminfo database is read without ncurses' library.
depends=$(field Depends)
[[ $depends == *libc6* ]] || fail "Depends (\"$depends\") does not name libc6"
[[ $depends != *libtinfo* && $depends != *libncurses* ]] || fail "Depends (\"$depends\") names a terminfo library, which the program does not use"
[[ $depends != *libstdc++* ]] || fail "Depends (\"$depends\") names libstdc++, which is linked in"
[ "$(field Description | wc -l)" -ge 2 ] || fail "the Description has no long text under its summary"

# The game where Debian puts games, its manual page, and the copyright file and changelog that
# every Debian package has, both of them compressed as Debian wants (gzip -9n: no name, no time).
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $NF }' | sort)
expected=$(printf '%s\n' ./usr/games/dotgold ./usr/share/doc/dotgold/changelog.gz \
    ./usr/share/doc/dotgold/copyright ./usr/share/man/man6/dotgold.6.gz | sort)
[ "$files" = "$expected" ] || fail "its files are:"$'\n'"$files"$'\n'"not:"$'\n'"$expected"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
doc=$root/usr/share/doc/dotgold
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
    fail "the copyright file is not in Debian's machine-readable format"
for gz in "$doc/changelog.gz" "$root/usr/share/man/man6/dotgold.6.gz"; do
    # The gzip header: its flags byte (3) says whether a name follows, bytes 4 to 7 the time.
    [ "$(od -An -tx1 -j 3 -N 5 "$gz" | tr -d ' ')" = 0000000000 ] || fail "$gz holds a name or a time"
done
# The changelog's first entry is of this version.
[[ $(gzip -dc "$doc/changelog.gz" | head -n 1) == "dotgold ($(field Version)) "* ]] ||
    fail "the changelog's first entry is not of version $(field Version)"
gzip -dc "$root/usr/share/man/man6/dotgold.6.gz" | grep -q '^\.TH DOTGOLD 6' || fail "dotgold.6.gz is no manual page of dotgold"
"$here/play_short_game.sh" "$root/usr/games/dotgold"
echo "deb: $(basename "$deb"): dotgold $(field Version), Depends: $depends, plays"
