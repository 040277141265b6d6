#!/usr/bin/env bash
# Runs every fuzz target in a folder for a bounded time, starting from its seed corpus in fuzz/corpus/<name>.
set -euo pipefail
dir=$1
seconds=$2
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
shopt -s nullglob
for target in "$dir"/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    work=$(mktemp -d)
    seeds="$root/fuzz/corpus/${name#fuzz_}"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
    echo "fuzz: $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 "$work" \
            >"$work.log" 2>&1; then
        echo "fuzz: $name FAILED"; tail -40 "$work.log"; status=1
    else
        grep -aE "^(Done|#[0-9]+ +DONE)" "$work.log" | tail -1 || true
    fi
    rm -rf "$work" "$work.log"
done
exit $status
