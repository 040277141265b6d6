#!/usr/bin/env bash
# Runs every fuzz target in a folder for a bounded time, starting from its seed corpus in fuzz/corpus/<name>,
# and prints each target's runs, inputs per second and coverage. Exits non-zero when any target stopped on a
# finding or left a crash, leak, timeout, out-of-memory or undefined-behaviour report; the inputs that caused
# them are kept in fuzz-findings/<target>/ for replay.
#   run-fuzz.sh <folder of fuzz_* programs> <seconds> [target name ...]
# Targets run FUZZ_JOBS at a time (default: one per processor); each is one process on one core, and the
# table is printed in the targets' order whatever order they finish in.
set -euo pipefail
dir=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
findings=${FUZZ_FINDINGS:-$root/fuzz-findings}
jobs=${FUZZ_JOBS:-$(nproc)}
shopt -s nullglob

targets=()
if [ $# -gt 0 ]; then
    for name in "$@"; do targets+=("$dir/fuzz_$name"); done
else
    targets=("$dir"/fuzz_*)
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# Runs one target; writes its table line to $results/<name>.line and, on a finding, what to print after the
# table to $results/<name>.report. Returns non-zero on a finding.
run_one() {
    local target=$1 name work artifacts seeds log result runs rate last cov ft kept
    name=$(basename "$target")
    if [ ! -x "$target" ]; then
        echo "fuzz: $target is missing" >"$results/$name.report"
        printf '%-26s %10s %8s %8s %8s  %s\n' "$name" - - - - MISSING >"$results/$name.line"
        return 1
    fi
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
    printf '%-26s %10s %8s %8s %8s  %s\n' "$name" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "$result" \
        >"$results/$name.line"
    if [ "$result" != ok ]; then
        mkdir -p "$findings/$name"
        cp "$log" "$findings/$name/run.log"
        [ ${#kept[@]} -gt 0 ] && cp "${kept[@]}" "$findings/$name/"
        {
            grep -avE '^(#[0-9]+[[:space:]]|INFO:|MS:|stat::|[[:space:]]*$)' "$log" | tail -40 || true
            echo "fuzz: $name FAILED; log and inputs in $findings/$name"
        } >"$results/$name.report"
    fi
    rm -rf "$work" "$artifacts"
    [ "$result" = ok ]
}

running=0
for target in "${targets[@]}"; do
    if [ "$running" -ge "$jobs" ]; then
        wait -n || true
        running=$((running - 1))
    fi
    run_one "$target" &
    running=$((running + 1))
done
wait || true

status=0
printf '%-26s %10s %8s %8s %8s  %s\n' target runs exec/s cov ft result
for target in "${targets[@]}"; do
    name=$(basename "$target")
    if [ -f "$results/$name.line" ]; then
        cat "$results/$name.line"
    else
        printf '%-26s %10s %8s %8s %8s  %s\n' "$name" - - - - "NO RESULT"
        status=1
    fi
done
for target in "${targets[@]}"; do
    name=$(basename "$target")
    if [ -f "$results/$name.report" ]; then
        cat "$results/$name.report"
        status=1
    fi
done
exit $status
