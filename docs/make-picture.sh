#!/usr/bin/env bash
# make-picture.sh [PROGRAM]: makes docs/dotgold.png, the README's picture of the game: its first
# screen and the gold's burst, side by side, as xterm shows them.
#
# PROGRAM (default: the release build, built here first) runs in xterm under Xvfb, inside a tmux
# of its own that types the keys, on a clock frozen at 2026-01-01 00:00:04 UTC: the dots lie at
# (22,3), (48,12) and (35,2), the gold at (13,19), so from the start cell (5,10) eight Right and
# nine Down reach the gold. Every wait is on what the terminal shows, with a deadline.
#
# Needs: xvfb, xterm, tmux, imagemagick, x11-apps (xwd), x11-utils (xwininfo), faketime,
# fonts-dejavu-core.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
picture=$source_dir/docs/dotgold.png

say() { echo "make-picture: $*" >&2; }
fail() { say "$*"; exit 1; }

if [ $# -ge 1 ]; then
    program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
else
    (cd "$source_dir" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
    program=$source_dir/build/release/dotgold
fi
[ -x "$program" ] || fail "no program at $program"

for tool in Xvfb xterm tmux xwd xwininfo convert fc-list; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
# The dynamic loader puts the folder of the program's own width for $LIB (Debian has the i386
# library beside the native one).
faketime_library='/usr/$LIB/faketime/libfaketime.so.1'
clock="2026-01-01 00:00:04"
frozen() { env LD_PRELOAD="$faketime_library" FAKETIME="$clock" TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 "$@"; }
[ "$(frozen date +%F.%T 2>/dev/null)" = 2026-01-01.00:00:04 ] ||
    fail "no frozen clock: libfaketime is not installed (Debian package faketime)"
font="DejaVu Sans Mono"
fc-list | grep -qF "$font" || fail "the font $font is not installed (fonts-dejavu-core)"

work=$(mktemp -d)
socket=dotgold-picture-$$
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX
tmux_() { tmux -L "$socket" "$@"; }
xvfb_pid=
xterm_pid=
finish() {
    tmux_ kill-server 2>/dev/null || true
    [ -z "$xterm_pid" ] || kill "$xterm_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT

# wait_for SECONDS WHAT TEST...: runs TEST every 50 ms until it succeeds, for at most SECONDS;
# on a miss says what the pane showed last.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local end=$((SECONDS + seconds))
    until "$@"; do
        if [ "$SECONDS" -ge "$end" ]; then
            say "no $what within $seconds s; the pane showed:"
            sed 's/^/  | /' "$work/pane" >&2 2>/dev/null || true
            exit 1
        fi
        sleep 0.05
    done
}

pane_shows() {
    tmux_ capture-pane -p -t picture >"$work/pane" 2>/dev/null || return 1
    local text
    for text in "$@"; do grep -qF -- "$text" "$work/pane" || return 1; done
}

# cell_is X Y TEXT: the pane's column X of row Y (from 1, as gotoxy counts) shows TEXT.
cell_is() {
    pane_shows || return 1
    local row
    row=$(sed -n "${2}p" "$work/pane")
    [ "${row:$(($1 - 1)):1}" = "$3" ]
}

# A display of our own, on a number Xvfb picks.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for 20 "display from Xvfb" test -s "$work/display"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY

# The game draws in the console's colours on any theme; a dark one frames it best. Inside
# tmux it runs as in a 256-colour tmux: sixteen colours, passed on to xterm as they are.
xterm -T dotgold -geometry 80x25+0+0 -fa "$font" -fs 13 -bg black -fg grey -tn xterm-256color \
    -xrm 'XTerm*cursorBlink: false' \
    -e tmux -L "$socket" -f /dev/null new-session -s picture \
    env TERM=tmux-256color \
    LD_PRELOAD="$faketime_library" FAKETIME="$clock" TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1 \
    "$program" \; set-option status off 2>"$work/xterm.log" &
xterm_pid=$!

# The window xterm's pixels come from, on the root window.
window_area() {
    xwininfo -name dotgold >"$work/window" 2>/dev/null || return 1
    local x y w h
    x=$(awk '/Absolute upper-left X/ { print $NF }' "$work/window")
    y=$(awk '/Absolute upper-left Y/ { print $NF }' "$work/window")
    w=$(awk '/Width:/ { print $NF }' "$work/window")
    h=$(awk '/Height:/ { print $NF }' "$work/window")
    [ -n "$w" ] && [ "$w" -gt 1 ] || return 1
    echo "${w}x${h}+${x}+${y}" >"$work/area"
}

# shoot NAME: the window's pixels, once two screenshots 100 ms apart are the same (the pane
# already shows what is wanted; this waits for xterm to have drawn it).
shot_settled() {
    xwd -root -silent >"$work/shot.xwd" || return 1
    if [ -f "$work/last.xwd" ] && cmp -s "$work/shot.xwd" "$work/last.xwd"; then return 0; fi
    mv "$work/shot.xwd" "$work/last.xwd"
    sleep 0.1
    return 1
}
shoot() {
    rm -f "$work/last.xwd"
    wait_for 10 "still window for $1" shot_settled
    convert "xwd:$work/shot.xwd" -crop "$(cat "$work/area")" +repage "$work/$1.png"
}

# The first screen, with the field the frozen clock gives.
wait_for 20 "first screen" pane_shows "items.numberOfDots = 0" "Have gold == 0" "Score: 0"
wait_for 5 "dots and gold at their cells" \
    eval 'cell_is 22 3 "*" && cell_is 48 12 "*" && cell_is 35 2 "*" && cell_is 13 19 "=" && cell_is 5 10 "☺"'
wait_for 10 "xterm window" window_area
shoot start

# Eight Right, nine Down: onto the gold.
tmux_ send-keys -t picture Right Right Right Right Right Right Right Right
wait_for 5 "player at (13,10)" cell_is 13 10 "☺"
tmux_ send-keys -t picture Down Down Down Down Down Down Down Down Down
wait_for 5 "burst" pane_shows "Congrats, Press any key"
shoot burst

# A key ends the burst, Escape the game; the tmux session, and xterm with it, then close.
tmux_ send-keys -t picture Escape
wait_for 5 "field after the burst" pane_shows "Have gold == 1" "Score: 500"
tmux_ send-keys -t picture Escape
wait_for 10 "end of the game" eval '! tmux_ has-session -t picture 2>/dev/null'

# Side by side with a gap between, in few colours: the text console has sixteen.
height=$(convert "$work/start.png" -format '%h' info:)
convert "$work/start.png" -size "16x$height" xc:'#202020' "$work/burst.png" +append \
    +dither -colors 32 -strip "PNG8:$picture"
size=$(stat -c %s "$picture")
say "wrote $picture ($(convert "$picture" -format '%wx%h' info:), $size bytes)"
[ "$size" -lt 102400 ] || fail "$picture is $size bytes, more than 100 KB"
