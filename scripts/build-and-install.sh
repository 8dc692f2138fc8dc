#!/usr/bin/env bash
# Builds the plug-in in Release and installs Halvorine.vst3 to ~/.vst3, where Linux hosts look.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORINE_BUILD_TESTS=OFF -DHALVORINE_BUILD_BENCH=OFF
cmake --build build --target Halvorine_VST3 -j "$(nproc)"

bundle=build/Halvorine_artefacts/Release/VST3/Halvorine.vst3
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Halvorine.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Halvorine.vst3"
