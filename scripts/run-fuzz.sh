#!/usr/bin/env bash
# Runs every fuzz target in a folder for a bounded time, starting from its seed corpus in fuzz/corpus/<name>,
# and prints each target's runs, inputs per second and coverage. Exits non-zero when any target stopped on a
# finding or left a crash, leak, timeout, out-of-memory or undefined-behaviour report; the inputs that caused
# them are kept in fuzz-findings/<target>/ for replay.
#   run-fuzz.sh <folder of fuzz_* programs> <seconds> [target name ...]
set -euo pipefail
dir=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
findings=${FUZZ_FINDINGS:-$root/fuzz-findings}
status=0
shopt -s nullglob

targets=()
if [ $# -gt 0 ]; then
    for name in "$@"; do targets+=("$dir/fuzz_$name"); done
else
    targets=("$dir"/fuzz_*)
fi

printf '%-26s %10s %8s %8s %8s  %s\n' target runs exec/s cov ft result
for target in "${targets[@]}"; do
    [ -x "$target" ] || { echo "fuzz: $target is missing"; status=1; continue; }
    name=$(basename "$target")
    work=$(mktemp -d)
    artifacts=$(mktemp -d)
    seeds="$root/fuzz/corpus/${name#fuzz_}"
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
    log="$artifacts/run.log"
    result=ok
    if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=60 -print_final_stats=1 \
            -artifact_prefix="$artifacts/" "$work" >"$log" 2>&1; then
        result=FAILED
    fi
    # A report the sanitizers printed without stopping the run counts as much as one that stopped it.
    if grep -aqE "runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|SUMMARY: UndefinedBehaviorSanitizer" \
            "$log"; then
        result=FAILED
    fi
    kept=("$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*)
    [ ${#kept[@]} -gt 0 ] && result=FAILED
    runs=$(grep -a '^stat::number_of_executed_units:' "$log" | awk '{print $2}' | tail -1 || true)
    rate=$(grep -a '^stat::average_exec_per_sec:' "$log" | awk '{print $2}' | tail -1 || true)
    last=$(grep -aE '^#[0-9]+[[:space:]]' "$log" | tail -1 || true)
    cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")
    ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
    printf '%-26s %10s %8s %8s %8s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$result"
    if [ "$result" != ok ]; then
        status=1
        mkdir -p "$findings/$name"
        cp "$log" "$findings/$name/run.log"
        [ ${#kept[@]} -gt 0 ] && cp "${kept[@]}" "$findings/$name/"
        grep -avE '^(#[0-9]+[[:space:]]|INFO:|MS:|stat::|[[:space:]]*$)' "$log" | tail -40 || true
        echo "fuzz: $name FAILED; log and inputs in $findings/$name"
    fi
    rm -rf "$work" "$artifacts"
done
exit $status
