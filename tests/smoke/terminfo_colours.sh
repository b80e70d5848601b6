#!/usr/bin/env bash
# terminfo_colours.sh PROGRAM 8|16|builtin|terminfo-8 [ARGUMENT...]: starts the game PROGRAM
# (with the ARGUMENTs: e.g. a program that runs the game) under TERM=linux in an 80 x 25 pane of
# a tmux server of its own and checks how it shows the gold, whose colour is bright yellow.
# "8": the system's entry for the Linux console, which has 8 colours, so a game that read it
# shows the gold bold in yellow (SGR 1 and 33). "16": an entry of the same name with 16
# colours, compiled here by tic into a folder that TERMINFO names, which the game reads before
# the system's: it shows the gold bright yellow (SGR 93), not bold. "builtin": a game that finds
# no entry at all (in an empty root) plays on its built-in abilities, 16 colours.
# "terminfo-8": an entry of 8 colours in the folder TERMINFO names, read where there is no
# other (the empty root again): bold yellow.
#
# The field is the clock's, and a program linked statically keeps its clock out of a frozen
# clock's reach: about one field in 25 puts the gold under a status text or under the player,
# where the first screen does not show it. The gold is then found where it hides (Enter takes it
# from under the player; a walk over the status texts' cells steps on it) and its colour read
# from the burst it sets off, where the shades run through the console's colours along each row.
#
# Every wait has a deadline; on a miss it says what the pane showed. It needs tmux, perl and
# ncurses' tic.
set -euo pipefail

if [ $# -lt 2 ] || [[ ! $2 =~ ^(8|16|builtin|terminfo-8)$ ]]; then
    echo "usage: $0 PROGRAM 8|16|builtin|terminfo-8 [ARGUMENT...]" >&2
    exit 2
fi
[ -x "$1" ] || { echo "terminfo colours: no program at $1" >&2; exit 1; }
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
expected=$2
shift 2

SOCKET_NAME=dotgold-terminfo source "$(dirname "$0")/private_tmux.sh"

fail() {
    echo "terminfo colours: $*" >&2
    [ -s "$work/screen" ] && sed 's/\x1b/ESC/g; s/^/  | /' "$work/screen" >&2
    exit 1
}

# The pane with its attributes, as SGR sequences, into $work/screen; its text alone (no
# character set's shifts either) into $work/text; where its cursor is ("x,y") into
# $work/cursor. One picture, the cursor asked for first: the game may write between two
# requests, and a screen taken before the cursor could miss the last of a frame the cursor
# shows ended (a gold not yet drawn).
capture() {
    tmux_ display-message -p -t game '#{cursor_x},#{cursor_y}' \; capture-pane -e -p -t game \
        >"$work/capture" 2>/dev/null || return 1
    head -n 1 "$work/capture" >"$work/cursor"
    tail -n +2 "$work/capture" >"$work/screen"
    sed 's/\x1b\[[0-9;:]*m//g; s/\x1b[()][0-9A-Za-z]//g; s/[\x0e\x0f]//g' "$work/screen" >"$work/text"
}

# The gold's attributes, "bold=B fg=F", from the SGR sequences before it (tmux writes them only
# where they change): on the first screen the first '=' in a colour, as the status texts' '='
# are grey; on the burst's ("burst") the 15th character of the top row, the shade of colour 14.
gold_attributes() {
    perl -ne '
        BEGIN { ($b, $f, $n) = (0, 39, 0); $burst = shift @ARGV eq "burst" }
        while (/\G(?:\e\[([0-9;]*)m|(.))/gs) {
            if (defined $1) {
                for my $p (split /;/, ($1 eq "" ? "0" : $1)) {
                    if ($p == 0) { ($b, $f) = (0, 39) }
                    elsif ($p == 1) { $b = 1 }
                    elsif ($p == 22) { $b = 0 }
                    elsif (($p >= 30 && $p <= 39) || ($p >= 90 && $p <= 97)) { $f = $p }
                }
            } elsif ($burst) {
                # A character is counted by its first byte: no control, no UTF-8 continuation.
                next if ord($2) < 0x20 || (ord($2) & 0xC0) == 0x80;
                if (++$n == 15) { print "bold=$b fg=$f\n"; exit }
            } elsif ($2 eq "=" && $f != 37 && $f != 39) { print "bold=$b fg=$f\n"; exit }
        }
        exit if $burst' "${1:-first}" "$work/screen"
}

environment=(TERM=linux)
entry_colours=
case $expected in 16) entry_colours=16 ;; terminfo-8) entry_colours=8 ;; esac
if [ -n "$entry_colours" ]; then
    printf 'linux|the Linux console of %s colours,\n\tbce, colors#%s, cup=\\E[%%i%%p1%%d;%%p2%%dH,\n' \
        "$entry_colours" "$entry_colours" >"$work/linux.src"
    tic -o "$work/terminfo" "$work/linux.src" || fail "tic did not compile the entry of $entry_colours colours"
    environment+=("TERMINFO=$work/terminfo")
fi
tmux_ new-session -d -s game -x 80 -y 25 env "${environment[@]}" "$program" "$@" \; \
    set-option -t game status off >/dev/null

prompt="Congrats, Press any key"

# waits_below ROW: the game has drawn a pass whole and waits for a key, the player on ROW: the
# cursor at column 1 of the row below the player. The burst, drawn from the top-left corner on,
# puts the cursor there too on its way, but only once it has filled the top row, where a pass
# draws nothing past column 60: the row's text, its glyphs a few bytes each, is shorter.
waits_below() {
    [ "$(head -n 1 "$work/text" | wc -c)" -le 70 ] && [ "$(cat "$work/cursor")" = "0,$1" ]
}

first_screen() { capture && grep -qF "Score: 0" "$work/text" && waits_below 10; }

# press KEY ROW: types the tmux key KEY, which leaves the player on ROW, and waits for its
# frame: the pane changed (every move takes the player to another cell, Enter lists the dots)
# and the pass whole; or the burst's prompt. True when it is the burst.
press() {
    cp "$work/screen" "$work/before"
    tmux_ send-keys -t game "$1"
    local end=$((SECONDS + 20))
    until capture && { grep -qF "$prompt" "$work/text" ||
        { ! cmp -s "$work/before" "$work/screen" && waits_below "$2"; }; }; do
        [ "$SECONDS" -lt "$end" ] || fail "no frame within 20 s after $1"
        sleep 0.05
    done
    grep -qF "$prompt" "$work/text"
}

# Enter, then from the start (5, 10) up to row 2, over its status text (columns 1 to 14), up
# to row 1 and over its texts (columns 1 to 22, 50 to 57): every cell where the first screen
# hides the gold, the start cell included. True once the burst is on the screen.
find_hidden_gold() {
    local row=10 i
    press Enter "$row" && return 0
    while [ "$row" -gt 2 ]; do press Up $((--row)) && return 0; done
    for ((i = 0; i < 4; i++)); do press Left 2 && return 0; done
    for ((i = 0; i < 13; i++)); do press Right 2 && return 0; done
    press Up 1 && return 0
    for ((i = 0; i < 13; i++)); do press Left 1 && return 0; done
    for ((i = 0; i < 56; i++)); do press Right 1 && return 0; done
    return 1
}

end=$((SECONDS + 20))
until first_screen; do
    [ "$SECONDS" -lt "$end" ] || fail "no first screen within 20 s"
    sleep 0.05
done
seen=$(gold_attributes)
where="on the first screen"
if [ -z "$seen" ]; then
    find_hidden_gold || fail "the first screen shows no gold, and no burst came on the cells that hide it"
    seen=$(gold_attributes burst)
    where="in its burst (the field hid it)"
    tmux_ send-keys -t game Space
fi
case $expected in
    8) want="bold=1 fg=33" how="one that read the system's entry of 8 colours" ;;
    16) want="bold=0 fg=93" how="one that read TERMINFO's entry of 16 colours first" ;;
    builtin) want="bold=0 fg=93" how="one that found no entry and plays on its built-in abilities" ;;
    terminfo-8) want="bold=1 fg=33" how="one that read TERMINFO's entry of 8 colours" ;;
esac
[ "$seen" = "$want" ] || fail "under TERM=linux the gold shows $seen, where $how shows $want"
tmux_ send-keys -t game Escape
echo "terminfo colours: $program under ${environment[*]} shows the gold $seen $where, as $how does"
