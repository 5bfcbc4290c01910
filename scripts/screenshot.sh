#!/usr/bin/env bash
# Remakes docs/screenshot.png from the optimised build: the screenshot scenario played in a window (a
# virtual display when there is none), on a fresh save taken past its first pages, and a fixed seed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target wildmane
save=$(mktemp -d)/screenshot.db
trap 'rm -rf "$(dirname "$save")"' EXIT
# A slot that has been played before: a new one opens on the customization screen, whose close view the
# camera keeps until the player zooms out.
./build/release/wildmane run --save "$save" --seed 3 --script assets/scenarios/first_pages.txt >/dev/null
run=(./build/release/wildmane play --save "$save" --seed 3 --script assets/scenarios/screenshot.txt
     --frames 330 --screenshot docs/screenshot.png)
if [ -n "${DISPLAY:-}" ]; then
    "${run[@]}"
else
    LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}"
fi
echo "wrote docs/screenshot.png"
