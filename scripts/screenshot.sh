#!/usr/bin/env bash
# Takes the README's screenshot: the demo on an X server of its own, after "Check Status".
#   scripts/screenshot.sh [out.png]    (default docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
command -v import >/dev/null || { scripts/setup.sh; apt-get install -y -qq imagemagick >/dev/null; }
cmake --build build --target xclick >/dev/null

. scripts/lib/xserver.sh
demo=""
trap '[ -z "$demo" ] || kill $demo 2>/dev/null || true; stopOwnXServer' EXIT
startOwnXServer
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
