#!/usr/bin/env bash
# Long soak runs: the autoplay bot plays a new save for a game hour (WILDMANE_SOAK_SECONDS) on each of
# several seeds (arguments, default 1 2 3) with every invariant checked each game second. For each seed it
# prints the bot's summary, the invariant report and the game seconds per wall second; at the end one line
# per seed. Exit status 1 when any run broke an invariant, failed, or (sanitizer build) reported an error.
#
#   bash scripts/soak.sh [SEED...]
#   WILDMANE_SOAK_BUILD=debug bash scripts/soak.sh 7     # under AddressSanitizer and UBSan
#
# WILDMANE_SOAK_BUILD is release (default, the optimised game) or debug (the sanitizer build of the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${WILDMANE_SOAK_BUILD:-release}
case "$build" in
release | debug) ;;
*)
    echo "WILDMANE_SOAK_BUILD must be release or debug, got '$build'" >&2
    exit 2
    ;;
esac
seconds=${WILDMANE_SOAK_SECONDS:-3600}
seeds=("$@")
if [ ${#seeds[@]} -eq 0 ]; then
    seeds=(1 2 3)
fi
log=build/soak-build.log
mkdir -p build
if ! { cmake --preset "$build" && cmake --build --preset "$build" -j "${WILDMANE_JOBS:-4}" --target wildmane; } >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "build failed; the whole log is in $log" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A sanitizer report must fail the run, not scroll past: stop at the first one.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
results=()
for seed in "${seeds[@]}"; do
    echo "=== seed $seed: $seconds s of autoplay ($build build) ==="
    status=0
    "./build/$build/wildmane" run --save "$work/save-$seed.db" --seed "$seed" --seconds "$seconds" \
        --autoplay --check >"$work/out-$seed.txt" 2>"$work/err-$seed.txt" || status=$?
    # The summary, the bot's deeds, the invariant report and the speed; not the per-frame noise.
    cat "$work/out-$seed.txt"
    if [ -s "$work/err-$seed.txt" ]; then
        echo "--- standard error ---"
        head -n 60 "$work/err-$seed.txt"
    fi
    speed=$(grep -o '[0-9.]* game seconds per wall second' "$work/out-$seed.txt" | cut -d' ' -f1 || true)
    verdict=held
    if grep -q 'runtime error\|AddressSanitizer\|LeakSanitizer' "$work/err-$seed.txt"; then
        verdict="SANITIZER REPORT"
    elif [ "$status" -eq 3 ]; then
        verdict="INVARIANT BROKEN"
    elif [ "$status" -ne 0 ]; then
        verdict="FAILED (exit $status)"
    fi
    [ "$verdict" = held ] || failed=1
    results+=("seed $seed: $verdict, ${speed:-?} game s per wall s")
done
echo "=== soak: $seconds s per seed, $build build ==="
printf '%s\n' "${results[@]}"
exit "$failed"
