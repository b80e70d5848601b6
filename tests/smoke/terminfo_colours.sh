#!/usr/bin/env bash
# terminfo_colours.sh PROGRAM 8|16|builtin|terminfo-8 [ARGUMENT...]: starts the game PROGRAM
# (with the ARGUMENTs: e.g. a program that runs the game) under TERM=linux in an 80 x 25 pane of a tmux server of its own and checks how its first screen shows the gold,
# whose colour is bright yellow. "8": the system's entry for the Linux console, which has 8
# colours, so a game that read it shows the gold bold in yellow (SGR 1 and 33). "16": an entry
# of the same name with 16 colours, compiled here by tic into a folder that TERMINFO names,
# which the game reads before the system's: it shows the gold bright yellow (SGR 93), not bold.
# "builtin": a game that finds no entry at all (in an empty root) plays on its built-in
# abilities, 16 colours. "terminfo-8": an entry of 8 colours in the folder TERMINFO names, read
# where there is no other (the empty root again): bold yellow.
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

# The pane with its attributes, as SGR sequences, into $work/screen.
capture() { tmux_ capture-pane -e -p -t game >"$work/screen" 2>/dev/null; }

# The gold's attributes, "bold=B fg=F", from the SGR sequences before it (tmux writes them only
# where they change): the first '=' in a colour, as the status texts' '=' are grey.
gold_attributes() {
    perl -ne '
        BEGIN { ($b, $f) = (0, 39) }
        while (/\G(?:\e\[([0-9;]*)m|(.))/gs) {
            if (defined $1) {
                for my $p (split /;/, ($1 eq "" ? "0" : $1)) {
                    if ($p == 0) { ($b, $f) = (0, 39) }
                    elsif ($p == 1) { $b = 1 }
                    elsif ($p == 22) { $b = 0 }
                    elsif (($p >= 30 && $p <= 39) || ($p >= 90 && $p <= 97)) { $f = $p }
                }
            } elsif ($2 eq "=" && $f != 37 && $f != 39) { print "bold=$b fg=$f\n"; exit }
        }' "$work/screen"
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

end=$((SECONDS + 20))
until capture && grep -qF "Score: 0" "$work/screen" && [ -n "$(gold_attributes)" ]; do
    [ "$SECONDS" -lt "$end" ] || fail "no first screen with the gold within 20 s"
    sleep 0.05
done
seen=$(gold_attributes)
case $expected in
    8) want="bold=1 fg=33" how="one that read the system's entry of 8 colours" ;;
    16) want="bold=0 fg=93" how="one that read TERMINFO's entry of 16 colours first" ;;
    builtin) want="bold=0 fg=93" how="one that found no entry and plays on its built-in abilities" ;;
    terminfo-8) want="bold=1 fg=33" how="one that read TERMINFO's entry of 8 colours" ;;
esac
[ "$seen" = "$want" ] || fail "under TERM=linux the gold shows $seen, where $how shows $want"
tmux_ send-keys -t game Escape
echo "terminfo colours: $program under ${environment[*]} shows the gold $seen, as $how does"
