#!/usr/bin/env bash
# Sets up what is missing, builds the launcher, lays out a demo client folder (the stand-in
# client as VKR.exe, the client's sound files and folders, a stale krReg.rgx), starts a demo game
# server and web site on loopback, and starts the launcher there with a store of the demo's own.
# Closing the launcher stops what the demo started.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD

scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

address=$(sed -n 's/^KRL_SERVER_ADDRESS:STRING=//p' build/CMakeCache.txt)
site=$(sed -n 's/^KRL_WEBSITE_HOST:STRING=//p' build/CMakeCache.txt)

demo=$top/demo
client=$demo/client
rm -rf "$client"
mkdir -p "$client/StartImage/Opening" "$client/StartImage/login" "$client/image/Sinimage/Sound" \
    "$client/wav" "$demo/store"
chmod 700 "$demo/store" # the store refuses a folder that others may write
cp build/tools/vkr-standin "$client/VKR.exe"
printf 'RIFF' >"$client/StartImage/Opening/Intro.wav"
printf 'RIFF' >"$client/StartImage/login/CharacterSelect.wav"
printf 'RIFF' >"$client/image/Sinimage/Sound/click.wav"
printf 'RIFF' >"$client/wav/step.wav"
echo "stale" >"$client/krReg.rgx"

pids=()
cleanup() { [ ${#pids[@]} -eq 0 ] || kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT

# The game server answers the status probe on port 80; the web site serves the two pages.
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if $sudo true 2>/dev/null; then
    $sudo python3 -m http.server --bind "$address" 80 --directory "$top/demo-site" >/dev/null 2>&1 &
    pids+=($!)
    $sudo python3 -m http.server --bind "$site" 80 --directory "$top/demo-site" >/dev/null 2>&1 &
    pids+=($!)
else
    echo "Port 80 needs root: the demo runs without its server and web site." >&2
fi

if [ -z "${DISPLAY:-}" ]; then
    Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=:77
    echo "No display: the launcher runs on Xvfb $DISPLAY." >&2
fi
sleep 0.5

cd "$client"
KRL_STORE_DIR="$demo/store" "$top/build/app/kestrin-launcher"
