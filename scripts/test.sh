#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer build and runs every test. The window tests need an X
# server: they run under a virtual one (Xvfb, with Mesa's software OpenGL), so no screen or GPU is needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
if command -v xvfb-run >/dev/null; then
    LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1920x1080x24" ctest --preset debug -j "$jobs"
else
    ctest --preset debug -j "$jobs"
fi
