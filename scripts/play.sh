#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and plays the default world headless: a short tour
# (assets/scenarios/tour.txt), then a summary of what happened. Extra arguments go to `wildmane run`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
log=build/release-build.log
mkdir -p build
if ! { cmake --preset release && cmake --build --preset release -j "$jobs" --target wildmane; } >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "build failed; the whole log is in $log" >&2
    exit 1
fi
save="${WILDMANE_SAVE:-build/play-save.db}"
exec ./build/release/wildmane run --save "$save" --script assets/scenarios/tour.txt \
    --seconds "${WILDMANE_SECONDS:-10}" "$@"
