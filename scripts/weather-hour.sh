#!/usr/bin/env bash
# Plays one hour of the default world headless on a fixed seed and prints every weather change it went
# through, then which kinds of weather the hour saw; fails when a kind of the draw never came (plain rain and
# thunderstorms are one kind, the draw's rain band). The default seed, 2, brings every kind and storms with
# lightning, a tornado and a flood; WILDMANE_SEED picks another. Builds the optimised game first, like
# play.sh; the save is a fresh temporary file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
log=build/release-build.log
mkdir -p build
if ! { cmake --preset release && cmake --build --preset release -j "${WILDMANE_JOBS:-4}" --target wildmane; } >"$log" 2>&1; then
    tail -n 40 "$log"
    echo "build failed; the whole log is in $log" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A dump a minute: changes come four to five minutes apart, so no change is missed between two dumps.
for minute in $(seq 1 60); do
    printf 'wait 60\ndump state\n'
done >"$work/hour.txt"
# High quality, so fog can be drawn too.
./build/release/wildmane store set "$work/save.db" 0GameQuality int 1 >/dev/null
./build/release/wildmane run --save "$work/save.db" --seed "${WILDMANE_SEED:-2}" --script "$work/hour.txt" \
    --seconds 0 >"$work/out.txt"
seen=0
minute=0
kinds=""
while IFS= read -r line; do
    case "$line" in '{"state"'*) ;; *) continue ;; esac
    minute=$((minute + 1))
    draws=$(grep -o '"weatherDraws":[0-9]*' <<<"$line" | cut -d: -f2)
    if [ "${draws:-0}" -gt "$seen" ]; then
        seen=$draws
        weather=$(grep -o '"lastWeather":"[^"]*"' <<<"$line" | cut -d'"' -f4)
        printf 'by minute %2d: %s\n' "$minute" "$weather"
        kinds+="${weather%%,*}"$'\n'
    fi
done <"$work/out.txt"
echo "$seen changes; kinds seen:"
sort <<<"$kinds" | uniq -c | sed '/^ *[0-9]* $/d'
missing=""
for kind in normal "snow storm" fog thunderstorm "effects off"; do
    if ! grep -qx "$kind" <<<"$kinds" && ! { [ "$kind" = thunderstorm ] && grep -qx rain <<<"$kinds"; }; then
        missing+=" '$kind'"
    fi
done
if [ -n "$missing" ]; then
    echo "the hour never saw:$missing" >&2
    exit 1
fi
