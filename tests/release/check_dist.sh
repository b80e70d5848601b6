#!/usr/bin/env bash
# check_dist.sh DIST BUILDS: checks every file ./release put into DIST by playing it, a short game
# each time (the first screen, a move, Enter's listing, Escape, status 0), and reads what can't be
# run here. BUILDS is the release's build folder (for Wine's prefixes and the browser's
# puppeteer-core). docs/releasing.md lists what each check shows.
#
# The static Linux program plays in an empty root and the .deb is installed: both need root; as
# another user those two are skipped, saying so, and the check fails.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 DIST BUILDS" >&2; exit 2; }
dist=$(realpath "$1")
builds=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
smoke=$here/../smoke
source_dir=$(cd "$here/../.." && pwd)

fail() { echo "check dist: $*" >&2; exit 1; }
step() { printf -- '-- %s\n' "$*"; }
skipped=()

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$dist"

step "the files and their sums"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$builds/linux-x86_64/CMakeCache.txt")
expected=$(printf '%s\n' SHA256SUMS "dotgold-$version-linux-x86_64.tar.gz" \
    "dotgold-$version-linux-aarch64.tar.gz" "dotgold-$version-macos.tar.gz" \
    "dotgold-$version-web.tar.gz" "dotgold-$version-win32.zip" "dotgold-$version-win64.zip" \
    "dotgold_${version}_amd64.deb" | LC_ALL=C sort)
[ "$(LC_ALL=C ls)" = "$expected" ] || fail "dist holds:"$'\n'"$(ls)"$'\n'"not:"$'\n'"$expected"
sha256sum --check --strict SHA256SUMS
[ "$(awk '{ print $2 }' SHA256SUMS | LC_ALL=C sort)" = "$(grep -vx SHA256SUMS <<<"$expected")" ] ||
    fail "SHA256SUMS does not name every file"

# unpack NAME: the tarball's one folder, unpacked into $work; prints its path.
unpack() {
    local folder=${1%.tar.gz}
    [ "$(tar -tzf "$1" | cut -d/ -f1 | sort -u)" = "$folder" ] || fail "$1 holds more than the folder $folder"
    tar -xzf "$1" -C "$work"
    echo "$work/$folder"
}

# unix_tarball NAME: the program, its manual page, LICENSE and a README that names every key,
# and says how to get past Gatekeeper in the macOS tarball only.
unix_tarball() {
    local folder
    folder=$(unpack "$1")
    [ "$(cd "$folder" && ls | sort)" = "$(printf '%s\n' LICENSE README dotgold dotgold.6 | sort)" ] ||
        fail "$1 holds $(cd "$folder" && ls | tr '\n' ' ')"
    grep -q "^\.TH DOTGOLD 6 .*\"dotgold $version\"" "$folder/dotgold.6" || fail "$1: dotgold.6 is no manual page of dotgold $version"
    local key
    for key in "arrow keys" "H P K M" "Enter" "Escape" "Press any key"; do
        grep -qF "$key" "$folder/README" || fail "$1: its README does not name \"$key\""
    done
    case $1 in
    *-macos.tar.gz) grep -q Gatekeeper "$folder/README" || fail "$1: its README says nothing of Gatekeeper" ;;
    *) ! grep -q -i macos "$folder/README" || fail "$1: its README speaks of macOS" ;;
    esac
    echo "$folder"
}

# static_linux FOLDER MACHINE: a statically linked position-independent program (no loader, no
# library) of that machine, with read-only relocations bound at its start.
static_linux() {
    local exe=$1/dotgold header
    header=$(readelf -h "$exe")
    grep -q "Machine: *$2" <<<"$header" || fail "$exe is not for $2: $(grep Machine <<<"$header")"
    grep -q 'Type: *DYN' <<<"$header" || fail "$exe is not position-independent"
    ! readelf -l "$exe" | grep -q INTERP || fail "$exe names a program loader: it is not static"
    ! readelf -d "$exe" | grep -q NEEDED || fail "$exe needs shared libraries"
    readelf -l "$exe" | grep -q GNU_RELRO || fail "$exe has no read-only relocations"
    readelf -d "$exe" | grep -q 'FLAGS.*BIND_NOW' || fail "$exe does not bind at its start"
    echo "$exe: static-pie for $2, no loader, no library, RELRO, BIND_NOW"
}

step "Linux, x86-64"
linux=$(unix_tarball "dotgold-$version-linux-x86_64.tar.gz")
static_linux "$linux" 'Advanced Micro Devices X86-64'
if [ "$(id -u)" -eq 0 ]; then
    # Nothing but the program and the terminal's nodes in its root: it plays on the built-in
    # abilities, then on the entry of the folder TERMINFO names.
    "$smoke/play_short_game.sh" "$here/in_empty_root.sh" "$linux/dotgold"
    "$smoke/terminfo_colours.sh" "$here/in_empty_root.sh" builtin "$linux/dotgold"
    "$smoke/terminfo_colours.sh" "$here/in_empty_root.sh" terminfo-8 "$linux/dotgold"
else
    skipped+=("the x86-64 program in an empty root (needs root)")
fi

step "Linux, arm64, under qemu-user with no root of arm64 libraries"
arm=$(unix_tarball "dotgold-$version-linux-aarch64.tar.gz")
static_linux "$arm" AArch64
env -u QEMU_LD_PREFIX "$smoke/play_short_game.sh" "$(command -v qemu-aarch64-static)" "$arm/dotgold"

step "the Debian package"
deb=$dist/dotgold_${version}_amd64.deb
"$smoke/deb_contents.sh" "$deb"
dpkg-deb -x "$deb" "$work/deb"
# Debian 12's own start files (crt1.o, crti.o) carry no mark of control-flow protection, so no
# program linked here is marked, /bin/ls neither: that line of hardening-check is left out, and
# the marks on the objects of ours are read instead (./check's lintian step).
hardening-check --nocfprotection "$work/deb/usr/games/dotgold"
if [ "$(id -u)" -eq 0 ]; then
    if dpkg-query -W -f='${Status}' dotgold 2>/dev/null | grep -q 'install ok installed'; then
        fail "a dotgold package is installed already: remove it first (dpkg -r dotgold)"
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
        { cat "$work/apt.log" >&2; fail "apt-get install $deb failed"; }
    status=0
    "$smoke/play_short_game.sh" /usr/games/dotgold || status=$?
    dpkg --remove dotgold >/dev/null
    [ "$status" -eq 0 ] || fail "the installed package did not play"
    [ ! -e /usr/games/dotgold ] || fail "dpkg --remove left /usr/games/dotgold"
    echo "deb: installed, played from /usr/games/dotgold, removed"
else
    skipped+=("installing the .deb (needs root)")
fi

step "Windows, under Wine"
wine_env=(-u DISPLAY -u WAYLAND_DISPLAY WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=,winemenubuilder.exe=d")
for width in win32:i686:/usr/lib/wine/wine:objdump win64:x86_64:/usr/lib/wine/wine64:x86_64-w64-mingw32-objdump; do
    IFS=: read -r name cpu loader objdump <<<"$width"
    zip=dotgold-$version-$name.zip
    "$smoke/zip_contents.sh" "$zip"
    (cd "$work" && cmake -E tar xf "$dist/$zip")
    exe=$work/dotgold-$version-$name/dotgold.exe
    characteristics=$("$objdump" -p "$exe" | sed -n '/^DllCharacteristics/,/^SizeOf/p')
    wanted=(DYNAMIC_BASE NX_COMPAT)
    [ "$name" = win32 ] || wanted+=(HIGH_ENTROPY_VA)
    for flag in "${wanted[@]}"; do
        grep -qw "$flag" <<<"$characteristics" || fail "$zip: dotgold.exe lacks $flag:"$'\n'"$characteristics"
    done
    echo "$zip: dotgold.exe has ${wanted[*]}"
    # A kernel that runs no 32-bit x86 code cannot start the 32-bit loader at all.
    if ! "$loader" --version >/dev/null 2>"$work/loader.err" && grep -q 'Exec format error' "$work/loader.err"; then
        echo "SKIPPED: $zip under Wine: this kernel runs no 32-bit x86 code ($loader: Exec format error)"
        continue
    fi
    prefix=$builds/wineprefix-$name
    if [ ! -d "$prefix" ]; then
        env "${wine_env[@]}" WINEPREFIX="$prefix" HOME="$builds" timeout 120 "$loader" wineboot --init >/dev/null 2>&1 ||
            fail "wineboot did not make the prefix $prefix"
    fi
    # Wine loses a lone ESC: two end the game.
    env "${wine_env[@]}" WINEPREFIX="$prefix" HOME="$builds" SMOKE_START_SECONDS=60 SMOKE_ESCAPE="Escape Escape" \
        "$smoke/play_short_game.sh" "$loader" "$exe"
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver --kill 2>/dev/null || true
done

step "macOS"
mac=$(unix_tarball "dotgold-$version-macos.tar.gz")
universal=$mac/dotgold
slices=$(llvm-lipo-14 -archs "$universal" | xargs)
[ "$slices" = "x86_64 arm64" ] || fail "$universal holds the slices \"$slices\", not x86_64 and arm64"
for arch in x86_64 arm64; do
    llvm-lipo-14 -thin "$arch" "$universal" -output "$work/dotgold-$arch"
    "$smoke/macos_binary.sh" "$work/dotgold-$arch" "$arch"
done
perl "$here/macos_signature.pl" "$work/dotgold-arm64"

step "the web page, in Chromium"
site=$(unpack "dotgold-$version-web.tar.gz")
for file in index.html README LICENSE font/copyright font/GPL-2; do
    [ -f "$site/$file" ] || fail "the web tarball has no $file"
done
for line in "gzip_static on;" "RewriteRule" "precompressed gzip"; do
    grep -qF "$line" "$site/README" || fail "the web tarball's README does not say \"$line\""
done
not_644=$(tar -tvzf "dotgold-$version-web.tar.gz" | awk '$1 !~ /^d/ && $1 != "-rw-r--r--"')
[ -z "$not_644" ] || fail "the web tarball holds files that are not 644:"$'\n'"$not_644"
modules=$builds/page-npm/node_modules
if [ ! -d "$modules/puppeteer-core" ]; then
    mkdir -p "$builds/page-npm"
    cp "$source_dir/tests/web/package.json" "$source_dir/tests/web/package-lock.json" "$builds/page-npm/"
    npm ci --prefix "$builds/page-npm" --ignore-scripts --no-audit --no-fund >/dev/null
fi
node "$here/play_page.mjs" "$site" "$modules" "$(command -v chromium)" \
    "$source_dir/platform/web/serve_site.py"

if [ ${#skipped[@]} -gt 0 ]; then
    printf 'SKIPPED: %s\n' "${skipped[@]}" >&2
    fail "${#skipped[@]} checks were not run"
fi
echo "check dist: every file of $dist played, read and summed"
