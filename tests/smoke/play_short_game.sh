#!/usr/bin/env bash
# play_short_game.sh PROGRAM [ARGUMENT...]: starts PROGRAM (the game, however it was built or
# installed, or an emulator with the game as its argument) in an 80 x 25 pseudo-terminal of a
# tmux server of its own, waits for the game's first screen, moves the player down, presses
# Enter and waits for the listing of the dots, presses Escape and checks that the game ended
# with status 0. The move and the listing show that the terminal is in raw mode: in line mode
# the arrow would wait for a line's end, and Enter would come as a line feed, which lists
# nothing.
#
# Every wait has a deadline; on a miss it says what the terminal showed. It needs only tmux.
# SMOKE_START_SECONDS (default 20) is the one for the first screen, for a PROGRAM that builds
# the game first (./play) or starts Wine first. SMOKE_ESCAPE (default "Escape") is what is typed
# to end the game: tmux key names, "Escape Escape" for Wine, which loses a lone ESC.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 PROGRAM [ARGUMENT...]" >&2
    exit 2
fi
if [ ! -f "$1" ] || [ ! -x "$1" ]; then
    echo "smoke: no program at $1" >&2
    exit 1
fi
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
shift

SOCKET_NAME=dotgold-smoke source "$(dirname "$0")/private_tmux.sh"

fail() {
    echo "smoke: $*" >&2
    capture || true
    if [ -s "$work/screen" ]; then
        echo "smoke: the terminal showed:" >&2
        # Up to its last row with text on it.
        awk '{ rows[NR] = $0 } /[^ ]/ { last = NR } END { for (i = 1; i <= last; i++) print "  | " rows[i] }' \
            "$work/screen" >&2
    fi
    exit 1
}

# What the pane shows now, into $work/screen, and its cursor's row, into $work/cursor_row; the
# last ones stay there once the pane has gone. One picture, the cursor asked for first: the
# game may write between two requests, and a screen taken before the cursor could miss the last
# of a frame the cursor shows ended.
capture() {
    tmux_ display-message -p -t smoke '#{cursor_y}' \; capture-pane -p -t smoke \
        >"$work/capture" 2>/dev/null || return 1
    head -n 1 "$work/capture" >"$work/cursor_row"
    tail -n +2 "$work/capture" >"$work/screen"
}

# wait_for SECONDS WHAT TEST...: runs TEST every 50 ms until it succeeds, for at most SECONDS.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || fail "no $what within $seconds s"
        sleep 0.05
    done
}

# screen_shows [TEXT...]: the game still runs and the pane shows every TEXT.
screen_shows() {
    [ ! -f "$work/status" ] || fail "the game ended (status $(cat "$work/status")) before its first screen"
    capture || return 1
    local text
    for text in "$@"; do grep -qF -- "$text" "$work/screen" || return 1; done
}

# The game's status goes to a file once it ends; the pane, and with it the server, then closes.
# Given as words, the command runs without a shell of tmux's between: sh gets the file as $0.
tmux_ new-session -d -s smoke -x 80 -y 25 \
    sh -c '"$@"; echo $? >"$0.new"; mv "$0.new" "$0"' "$work/status" "$program" "$@" \; \
    set-option -t smoke status off >/dev/null

# cursor_row: the last capture's cursor row, from 0.
cursor_row() { cat "$work/cursor_row"; }
# The player starts on row 10, the cursor on the row below it. A move down ends with the player
# a row lower and the cursor below it again, once the pass has drawn its status texts: that whole
# picture tells the move, not the first change, for under Wine the console shows each write as it
# comes. Where the player found the gold, the burst covers the whole screen, status texts and
# all, and waits for a key, after which the screen is drawn anew.
player_moved() {
    screen_shows || return 1
    if grep -qF "Congrats, Press any key" "$work/screen"; then
        tmux_ send-keys -t smoke Space
        return 1
    fi
    grep -qF "Score:" "$work/screen" && [ "$(cursor_row)" = $((start_cursor_row + 1)) ]
}

# The first screen whole: its frame ends with the cursor below the player.
first_screen() {
    screen_shows "items.numberOfDots = 0" "Have gold == 0" "Score: 0" && [ "$(cursor_row)" = 10 ]
}
wait_for "${SMOKE_START_SECONDS:-20}" "first screen" first_screen
# Keys are typed once the terminal is out of line mode, where the game reads them one by one:
# typed earlier, a terminal in line mode would echo them and hold them back.
pane_tty=$(tmux_ display-message -p -t smoke '#{pane_tty}')
raw_mode() { stty -F "$pane_tty" -a 2>/dev/null | grep -qw -- -icanon; }
wait_for 20 "raw mode of the terminal" raw_mode
start_cursor_row=$(cursor_row)
tmux_ send-keys -t smoke Down
wait_for 20 "move of the player from row 10 after Down" player_moved
tmux_ send-keys -t smoke Enter
wait_for 20 "listing of the dots after Enter" screen_shows "dot 1 Xpos: " "dot 3 Ypos: "
# shellcheck disable=SC2086 # each word a key
tmux_ send-keys -t smoke ${SMOKE_ESCAPE:-Escape}
wait_for 20 "end of the game after Escape" test -f "$work/status"
status=$(cat "$work/status")
[ "$status" = 0 ] || fail "the game ended with status $status after Escape"
echo "smoke: $program showed its first screen, moved, listed the dots and ended with status 0 on Escape"
