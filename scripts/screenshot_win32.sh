#!/usr/bin/env bash
# Takes the README's picture of the Windows launcher: kestrin-launcher.exe under Wine on a private
# Xvfb display, in a throw-away client folder, after "Check Status" against a web server of its own
# on the server's address. Runs in a network namespace of its own, so it needs root.
#   scripts/screenshot_win32.sh [out.png]    (default docs/screenshot-win32.png)
# Needs the Windows build (build-win32) and, for the click, the native build's xclick tool.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot-win32.png}
[ "${KRL_IN_NAMESPACE:-}" ] || exec unshare -n env KRL_IN_NAMESPACE=1 "$0" "$@"
ip link set lo up
command -v scrot >/dev/null || { scripts/setup.sh; apt-get install -y -qq scrot >/dev/null; }
cmake --build build --target xclick >/dev/null
cmake --build build-win32 --target kestrin-launcher >/dev/null

export WINEPREFIX="$PWD/build-win32/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=:57
Xvfb "$DISPLAY" -screen 0 800x700x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
client=$(mktemp -d)
trap 'kill $server $xvfb 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$client"' EXIT
/usr/bin/python3 -m http.server 80 --bind 127.0.0.80 --directory demo-site >/dev/null 2>&1 &
server=$!
# Left to Wine (no window manager here), the X window holds the caption and border as well.
wine reg add 'HKCU\Software\Wine\AppDefaults\kestrin-launcher.exe\X11 Driver' /v Managed \
    /d N /f >/dev/null 2>&1
(cd "$client" && wine "$OLDPWD/build-win32/app/win32/kestrin-launcher.exe" >/dev/null 2>&1 &)
title="VellKR Client Launcher   "
for _ in $(seq 300); do
    geometry=$(xwininfo -name "$title" 2>/dev/null || true)
    [ "$(sed -n 's/.*Width: *//p' <<<"$geometry")" -gt 535 ] 2>/dev/null && break
    sleep 0.2
done
sleep 2
geometry=$(xwininfo -name "$title")
x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
w=$(sed -n 's/.*Width: *//p' <<<"$geometry")
h=$(sed -n 's/.*Height: *//p' <<<"$geometry")
# The client area alone, as in the Linux picture.
border=$(((w - 535) / 2))
caption=$((h - 599 - border))
build/tests/support/xclick "$title" $((border + 392)) $((caption + 456)) || true # Check Status
sleep 1
mkdir -p "$(dirname "$out")"
scrot -o -a "$((x + border)),$((y + caption)),535,599" "$out"
echo "wrote $out"
