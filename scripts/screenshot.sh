#!/usr/bin/env bash
# Takes the README's screenshot: the demo on a private Xvfb display, after "Check Status".
#   scripts/screenshot.sh [out.png]    (default docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
command -v import >/dev/null || { scripts/setup.sh; apt-get install -y -qq imagemagick >/dev/null; }
cmake --build build --target xclick >/dev/null

Xvfb :55 -screen 0 800x700x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $demo $xvfb 2>/dev/null || true' EXIT
export DISPLAY=:55
scripts/demo.sh >/dev/null 2>&1 &
demo=$!
title="VellKR Client Launcher   "
for _ in $(seq 300); do xwininfo -name "$title" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 4 # the two pages load
for _ in 1 2 3; do build/tests/support/xclick "$title" 420 464; sleep 0.5; done # Check Status
id=$(xwininfo -name "$title" | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')
mkdir -p "$(dirname "$out")"
import -window "$id" "$out"
echo "wrote $out"
