#!/bin/bash
# The real program started as "make run" starts it: a fresh writable root filled by the first-run script,
# the sample log played from the command line, on a display without a window manager. The start-up group
# of the shipped dashboard must come up with its six gauge windows mapped, and the program log must name
# the played log.
#   first_start_gauges_test.sh <repository> <quordesk_sample_log> <quordesk>
set -euo pipefail
repo=$1
tool=$2
program=$3
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/root/logs/filelog-*.log; do [ -e "$log" ] && tail -n 40 "$log" >&2; done
    exit 1
}

# The program beside its read-only files, as the build folder holds it after "make run".
mkdir -p "$work/app/config"
ln -s "$program" "$work/app/quordesk"
cp "$repo"/resources/config/* "$work/app/config/"
ln -s "$repo/resources/graphics" "$work/app/graphics"
sample=$(bash "$repo/scripts/first-run.sh" "$work/root" "$tool")

QUORDIR_RW="$work/root" "$work/app/quordesk" -play "$sample" >"$work/out.txt" 2>&1 &
pid=$!
# Waits up to two minutes for a mapped window of the program with that title ("--all": both the pid and
# the title must match; xdotool's default takes a window matching either). A window the program replaces
# while the search looks at it makes one search fail; the next one is tried.
await_window() {
    local deadline=$((SECONDS + 120))
    while [ "$SECONDS" -lt "$deadline" ]; do
        xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" >/dev/null 2>&1 && return 0
        sleep 0.2
    done
    return 1
}
await_window QuorDesk || fail "no main window"
# The table editor's frame takes the table's title from the description once the editor is built.
for gauge in QuorGauge Digital Text ArcBar Graph "VE Table"; do
    await_window "$gauge" || fail "the start-up group shows no $gauge window"
done
kill -0 "$pid" 2>/dev/null || fail "the program ended"
# The log line follows the group's building; it is awaited.
timeout 120 bash -c 'until grep -q "input: Log: sample" "$0"/root/logs/filelog-*.log 2>/dev/null; do sleep 0.2; done' \
    "$work" || fail "the program log does not name the played log"
# Each window holds its gauge: no item was refused for want of a factory.
if grep -q "WidgetFactoryManager: no" "$work"/root/logs/filelog-*.log; then fail "gauges not built"; fi
kill -0 "$pid" 2>/dev/null || fail "the program ended"
echo "first start gauges: ok"
