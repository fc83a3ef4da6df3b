# Sourced by the test scripts: an X server of the script's own, on a display that no other
# server holds, so that two runs on one machine, or a run on a developer's desktop, never click
# on each other's windows. KRL_TEST_DISPLAY=live keeps the DISPLAY that is set instead.
#
# startOwnXServer: starts Xvfb on a free display (the server picks it: -displayfd), exports
# DISPLAY, and stops the server when the script exits (it chains onto an EXIT trap of its own).
startOwnXServer() {
    if [ "${KRL_TEST_DISPLAY:-}" = live ] && [ -n "${DISPLAY:-}" ]; then
        xdpyinfo >/dev/null 2>&1 || { echo "no X server answers at DISPLAY=$DISPLAY" >&2; return 1; }
        return 0
    fi
    local fifo
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/krl-displayfd.XXXXXX")
    mkfifo -m 600 "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    krlXvfbPid=$!
    local number=""
    # The server writes its display number once it accepts connections.
    read -r -t 30 number <"$fifo" || true
    rm -f "$fifo"
    if [ -z "$number" ] || ! kill -0 "$krlXvfbPid" 2>/dev/null; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$number"
    xdpyinfo >/dev/null 2>&1 || { echo "Xvfb on $DISPLAY does not answer" >&2; return 1; }
}

stopOwnXServer() {
    [ -z "${krlXvfbPid:-}" ] && return 0
    kill "$krlXvfbPid" 2>/dev/null || true
    wait "$krlXvfbPid" 2>/dev/null || true
    krlXvfbPid=""
}
