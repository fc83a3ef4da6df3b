#!/usr/bin/env bash
# Takes docs/linux.md's screenshot of the window under a dark desktop theme (GTK's Adwaita dark,
# through Qt's GTK platform theme): the demo's client folder, site and server on loopback, in a
# network namespace and on an X server of the script's own, after "Check Status".
#   scripts/screenshot_dark.sh [out.png]    (default docs/screenshot-dark.png); run as root.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
out=$(realpath -m "${1:-docs/screenshot-dark.png}")
if [ -z "${KRL_IN_NAMESPACE:-}" ]; then
    exec unshare -n env KRL_IN_NAMESPACE=1 "$0" "$out"
fi
ip link set lo up
cmake --build build --target kestrin-launcher vkr-standin xclick >/dev/null
address=$(sed -n 's/^KRL_SERVER_ADDRESS:STRING=//p' build/CMakeCache.txt)
site=$(sed -n 's/^KRL_WEBSITE_HOST:STRING=//p' build/CMakeCache.txt)
work=$(mktemp -d)
pids=()
. scripts/lib/xserver.sh
cleanup() {
    [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true
    stopOwnXServer
    rm -rf "$work"
}
trap cleanup EXIT
startOwnXServer

mkdir -p "$work/client" "$work/store" "$work/run"
chmod 700 "$work/store" "$work/run"
cp build/tools/vkr-standin "$work/client/VKR.exe"
for host in "$address" "$site"; do
    python3 -m http.server --bind "$host" 80 --directory "$top/demo-site" >/dev/null 2>&1 &
    pids+=($!)
done
# The server answers before the launcher's probe starts.
for host in "$address" "$site"; do
    for _ in $(seq 50); do
        /usr/bin/python3 -c "import socket,sys; socket.create_connection((sys.argv[1], 80), 1)" \
            "$host" 2>/dev/null && break
        sleep 0.1
    done
done
title="VellKR Client Launcher   "
(cd "$work/client" && QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=Adwaita:dark \
    KRL_STORE_DIR="$work/store" XDG_RUNTIME_DIR="$work/run" \
    exec "$top/build/app/kestrin-launcher" >/dev/null 2>&1) &
pids+=($!)
for _ in $(seq 300); do xwininfo -name "$title" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 4 # the two pages load
for _ in 1 2 3; do build/tests/support/xclick "$title" 420 464; sleep 0.5; done # Check Status
geometry=$(xwininfo -name "$title" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}')
mkdir -p "$(dirname "$out")"
/usr/bin/python3 - "$DISPLAY" "$out" $geometry <<'PY'
import sys
from PIL import ImageGrab
display, out, x, y, w, h = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:7])
ImageGrab.grab(xdisplay=display).crop((x, y, x + w, y + h)).save(out, optimize=True)
PY
echo "wrote $out"
