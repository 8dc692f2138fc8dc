#!/usr/bin/env bash
# Installs what the tests need, builds the test configuration and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh test

jobs=$(nproc)

cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVORINE_CHECKED=ON
cmake --build build-tests -j "$jobs"

# Components need a display; nothing here touches the real one.
(cd build-tests && xvfb-run -a -s "-screen 0 1920x1080x24" \
    ctest --output-on-failure --no-tests=error -j "$jobs")
