#!/usr/bin/env bash
# Takes docs/windows.md's pictures of the Windows launcher: kestrin-launcher.exe under Wine on a
# private Xvfb display, in a throw-away client folder, after "Check Status" against a web server of
# its own on the server's address. Runs in a network namespace of its own, so it needs root.
#   scripts/screenshot_win32.sh [out.png [dpi [colours.reg]]]
# (default docs/screenshot-win32.png at 96 DPI, in Wine's own colours). A colour scheme, such as
# tests/support/colours-highcontrast-black.reg, is set in the prefix for the picture and the
# colours that were there are put back after it.
# Needs the Windows build (build-win32) and, for the click, the native build's xclick tool.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot-win32.png}
dpi=${2:-96}
scheme=${3:-}
[ "${KRL_IN_NAMESPACE:-}" ] || exec unshare -n env KRL_IN_NAMESPACE=1 "$0" "$@"
ip link set lo up
command -v scrot >/dev/null || { scripts/setup.sh; apt-get install -y -qq scrot >/dev/null; }
cmake --build build --target xclick >/dev/null
cmake --build build-win32 --target kestrin-launcher >/dev/null

export WINEPREFIX="$PWD/build-win32/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
. scripts/lib/xserver.sh
startOwnXServer
client=$(mktemp -d)
colours=$client.colours.reg
restoreColours() {
    [ -f "$colours" ] || return 0
    wine reg delete 'HKCU\Control Panel\Colors' /f >/dev/null 2>&1 || true
    wine reg import "$(winepath -w "$colours")" >/dev/null 2>&1 || true
    rm -f "$colours"
}
trap 'kill $server 2>/dev/null || true; wine reg delete "HKCU\Control Panel\Desktop" /v LogPixels /f \
    >/dev/null 2>&1; restoreColours; wineserver -k 2>/dev/null || true; stopOwnXServer; rm -rf "$client"' EXIT
if [ -n "$scheme" ]; then
    wine reg export 'HKCU\Control Panel\Colors' "$(winepath -w "$colours")" /y >/dev/null 2>&1
    wine reg import "$(winepath -w "$scheme")" >/dev/null 2>&1
fi
/usr/bin/python3 -m http.server 80 --bind 127.0.0.80 --directory demo-site >/dev/null 2>&1 &
server=$!
# Left to Wine (no window manager here), the X window holds the caption and border as well.
wine reg add 'HKCU\Software\Wine\AppDefaults\kestrin-launcher.exe\X11 Driver' /v Managed \
    /d N /f >/dev/null 2>&1
# The screen's DPI, which Wine reads as each program starts.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
width=$((535 * dpi / 96)) height=$((599 * dpi / 96))
(cd "$client" && wine "$OLDPWD/build-win32/app/win32/kestrin-launcher.exe" >/dev/null 2>&1 &)
title="VellKR Client Launcher   "
for _ in $(seq 300); do
    geometry=$(xwininfo -name "$title" 2>/dev/null || true)
    [ "$(sed -n 's/.*Width: *//p' <<<"$geometry")" -gt "$width" ] 2>/dev/null && break
    sleep 0.2
done
sleep 2
geometry=$(xwininfo -name "$title")
x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
w=$(sed -n 's/.*Width: *//p' <<<"$geometry")
h=$(sed -n 's/.*Height: *//p' <<<"$geometry")
# The client area alone, as in the Linux picture.
border=$(((w - width) / 2))
caption=$((h - height - border))
build/tests/support/xclick "$title" $((border + 392 * dpi / 96)) $((caption + 456 * dpi / 96)) ||
    true # Check Status
sleep 1
mkdir -p "$(dirname "$out")"
scrot -o -a "$((x + border)),$((y + caption)),$width,$height" "$out"
echo "wrote $out"
