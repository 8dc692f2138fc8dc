#!/usr/bin/env bash
# Installs the Debian packages a build (or, with "test", a test run) needs. Safe to run again:
# apt is only called when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    juce-modules-source juce-tools
    libasound2-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev libflac-dev
    libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
    libgl1-mesa-dev
)

if [[ "${1:-}" == "test" ]]; then
    packages+=(googletest libgtest-dev xvfb xauth fonts-dejavu-core clang libclang-rt-14-dev)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if (( ${#missing[@]} == 0 )); then
    exit 0
fi

sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
    sudo_cmd=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
