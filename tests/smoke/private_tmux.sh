# Sourced by the smoke scripts: a tmux server of the script's own, with no configuration file,
# whatever tmux the caller is in, and a work folder; both go when the script ends. SOCKET_NAME
# names the server.
work=$(mktemp -d)
socket=${SOCKET_NAME:?}-$$
tmux_() { env -u TMUX tmux -L "$socket" -f /dev/null "$@"; }
finish() {
    tmux_ kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
