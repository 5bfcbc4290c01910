#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and plays the default world headless for a while.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target wildmane
./build/release/wildmane run --seconds "${WILDMANE_SECONDS:-60}" "$@"
