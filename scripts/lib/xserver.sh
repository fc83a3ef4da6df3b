# Sourced by the test scripts: an X server of the script's own, on a display that no other
# server holds, so that two runs on one machine, or a run on a developer's desktop, never click
# on each other's windows. KRL_TEST_DISPLAY=live keeps the DISPLAY that is set instead.
#
# The display is taken through Xvfb's lock file (/tmp/.X<n>-lock), which holds across network
# namespaces. -displayfd is not used: with it Xvfb takes no lock and finds a free number by its
# socket alone, which every network namespace has afresh, so two runs in two namespaces both
# took :0, and the second unlinked the first's socket file.
#
# startOwnXServer: starts Xvfb on a free display, exports DISPLAY, and checks that it answers.
# stopOwnXServer: stops it (the script calls it on exit).
startOwnXServer() {
    if [ "${KRL_TEST_DISPLAY:-}" = live ] && [ -n "${DISPLAY:-}" ]; then
        xdpyinfo >/dev/null 2>&1 || { echo "no X server answers at DISPLAY=$DISPLAY" >&2; return 1; }
        return 0
    fi
    local first=$((100 + RANDOM % 400)) tries number pid
    for tries in $(seq 0 99); do
        number=$(((first + tries * 7) % 400 + 100))
        [ -e "/tmp/.X$number-lock" ] && continue
        Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        pid=$!
        # Ours once the lock names our server and the display answers; another server's when
        # ours has ended (it lost the lock to it).
        local waited
        for waited in $(seq 300); do
            kill -0 "$pid" 2>/dev/null || break
            if [ -r "/tmp/.X$number-lock" ] &&
                [ "$(tr -d ' \n' <"/tmp/.X$number-lock")" = "$pid" ] &&
                xdpyinfo -display ":$number" >/dev/null 2>&1; then
                krlXvfbPid=$pid
                export DISPLAY=":$number"
                return 0
            fi
            sleep 0.1
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    echo "Xvfb did not start on any free display" >&2
    return 1
}

stopOwnXServer() {
    [ -z "${krlXvfbPid:-}" ] && return 0
    kill "$krlXvfbPid" 2>/dev/null || true
    wait "$krlXvfbPid" 2>/dev/null || true
    krlXvfbPid=""
}
