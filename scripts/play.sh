#!/usr/bin/env bash
# Installs what is missing, builds the optimised game and plays it: in a window when there is a display
# (`wildmane play`, keyboard and mouse), else headless: a short tour of the default world
# (assets/scenarios/tour.txt), then a summary of what happened. Extra arguments go to the game.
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
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    status=0
    ./build/release/wildmane play --save "$save" "$@" || status=$?
    # 3: no window could be opened (no usable display or OpenGL); anything else is the game's own answer.
    if [ "$status" -ne 3 ]; then
        exit "$status"
    fi
    echo "no window could be opened; playing the headless tour instead" >&2
fi
exec ./build/release/wildmane run --save "$save" --script assets/scenarios/tour.txt \
    --seconds "${WILDMANE_SECONDS:-10}" "$@"
