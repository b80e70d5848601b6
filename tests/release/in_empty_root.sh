#!/usr/bin/env bash
# in_empty_root.sh PROGRAM: runs the statically linked PROGRAM in a root that holds nothing but
# it and the terminal's device nodes (/dev/tty and the pseudo-terminal it runs on), so that it
# can read no library, locale or terminfo file of this system. Run in the terminal the program
# is to play on (a pane of play_short_game.sh or terminfo_colours.sh); its status is the
# program's. The root is a tmpfs in a mount namespace of its own (unshare -m), gone when the
# program ends; it needs root.
#
# The program gets TERM and the locale's variables, nothing else of the environment. Where
# TERMINFO names a folder, a copy of it is in the root, and TERMINFO names that copy.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 PROGRAM" >&2; exit 2; }
fail() { echo "empty root: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (a mount namespace, tmpfs and chroot)"

if [ -z "${IN_EMPTY_ROOT_NAMESPACE:-}" ]; then
    IN_EMPTY_ROOT_NAMESPACE=1 exec unshare --mount --propagation private "$0" "$@"
fi
unset IN_EMPTY_ROOT_NAMESPACE
program=$1
pty=$(tty) || fail "standard input is no terminal"

root=$(mktemp -d)
mount -t tmpfs -o size=16m,mode=755 dotgold-root "$root"
cp "$program" "$root/dotgold"
mkdir -p "$root/dev/pts"
touch "$root/dev/tty" "$root$pty"
mount --bind /dev/tty "$root/dev/tty"
mount --bind "$pty" "$root$pty"

environment=()
for name in TERM LANG LC_ALL LC_CTYPE; do
    [ -z "${!name:-}" ] || environment+=("$name=${!name}")
done
if [ -n "${TERMINFO:-}" ]; then
    cp -R "$TERMINFO" "$root/terminfo"
    environment+=(TERMINFO=/terminfo)
fi
# What the root holds, for a reader of the check's log: nothing but these.
held=$(cd "$root" && find . -mindepth 1 ! -type d | sort | tr '\n' ' ')

status=0
env -i "${environment[@]}" "$(command -v chroot)" "$root" /dotgold || status=$?
umount "$root$pty" "$root/dev/tty" "$root"
rmdir "$root"
echo "empty root: held $held" >&2
exit "$status"
