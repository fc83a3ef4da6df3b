#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the launcher need.
# Safe to run again: it installs only what is missing. Needs root, or sudo.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-webengine-dev libqt6svg6
    libsqlite3-dev libxcb1-dev libfontconfig-dev libgtest-dev clang libclang-rt-14-dev clang-format
    xvfb xauth x11-utils libxcb-xtest0-dev libxcb-damage0-dev openbox
    mingw-w64 wine wine32:i386 wine64
    fonts-liberation python3 desktop-file-utils
    iproute2 dpkg-dev file lintian appstream unzip python3-gi gir1.2-glib-2.0 libglib2.0-bin git
    debootstrap dbus-daemon at-spi2-core gir1.2-atspi-2.0
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
