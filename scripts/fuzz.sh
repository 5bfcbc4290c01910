#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer under clang, AddressSanitizer and UBSan: scenario
# files, input journals, save files as bytes, and values planted under every key the game reads back.
# Each target runs WILDMANE_FUZZ_SECONDS (default 60) from the kept corpus under tests/data/fuzz and the
# shipped scenarios; a crash leaves its input in build/fuzz/crashes/ and fails the script.
#
#   bash scripts/fuzz.sh [TARGET...]     # scenario journal save_file save_values (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if ! command -v clang++ >/dev/null; then
    echo "scripts/fuzz.sh needs clang and its libFuzzer (Debian: apt-get install clang)" >&2
    exit 1
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(scenario journal save_file save_values)
fi
seconds=${WILDMANE_FUZZ_SECONDS:-60}
log=build/fuzz-build.log
mkdir -p build
build_targets=()
for t in "${targets[@]}"; do
    build_targets+=(--target "wm_fuzz_$t")
done
if ! { cmake --preset fuzz && cmake --build --preset fuzz -j "${WILDMANE_JOBS:-4}" "${build_targets[@]}"; } >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "build failed; the whole log is in $log" >&2
    exit 1
fi
out=build/fuzz
mkdir -p "$out/crashes"
failed=0
for t in "${targets[@]}"; do
    corpus="$out/corpus-$t"
    mkdir -p "$corpus"
    seeds=()
    case "$t" in
    scenario) seeds=(tests/data/fuzz/scenarios assets/scenarios) ;;
    journal) seeds=(tests/data/fuzz/journals) ;;
    save_file) seeds=(tests/data/fuzz/saves) ;;
    save_values) seeds=() ;;
    esac
    echo "=== $t: $seconds s ==="
    status=0
    "./build/fuzz/wm_fuzz_$t" "$corpus" "${seeds[@]}" -max_total_time="$seconds" -max_len=8192 \
        -artifact_prefix="$out/crashes/$t-" -print_final_stats=1 >"$out/$t.log" 2>&1 || status=$?
    grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$out/$t.log" || tail -n 5 "$out/$t.log"
    if [ "$status" -ne 0 ]; then
        failed=1
        echo "$t: FAILED (exit $status); see $out/$t.log and $out/crashes/"
        grep -E 'ERROR|runtime error|invariant broken|changed without' "$out/$t.log" | head -n 10 || true
    else
        echo "$t: no crash in $seconds s"
    fi
done
exit "$failed"
