#!/bin/bash
# The instrumented program (the sanitizer build) started as "make run" starts it, on a fresh root with the
# sample log played, then closed by the window manager's close request: it ends with 0 and LeakSanitizer
# finds nothing left of the program's own allocations at exit. The system libraries' caches that live until
# the process ends (scripts/lsan.supp) are not counted.
#   exit_leaks_test.sh <repository> <quordesk_sample_log> <quordesk>
set -euo pipefail
source "$(dirname "$0")/program_root.sh"
program_session "$0" "$@"
fail() {
    echo "FAIL: $*" >&2
    [ -e "$work/out.txt" ] && grep -v '^ *$' "$work/out.txt" | tail -n 80 >&2
    exit 1
}

# The program beside its read-only files on a fresh root, as "make run" starts it.
sample=$(program_root "$work" "$repo" "$program" "$tool") || fail "the first-run script failed"

openbox >/dev/null 2>&1 &
wm=$!
ASAN_OPTIONS="detect_leaks=1:exitcode=1" LSAN_OPTIONS="suppressions=$repo/scripts/lsan.supp:print_suppressions=0" \
    QUORDIR_RW="$work/root" "$work/app/quordesk" -play "$sample" >"$work/out.txt" 2>&1 &
pid=$!
main=
deadline=$((SECONDS + 180))
while [ -z "$main" ] && [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its window showed"
    main=$({ xdotool search --all --onlyvisible --pid "$pid" --name '^QuorDesk$' 2>/dev/null || true; } | head -n 1)
    [ -n "$main" ] || sleep 0.2
done
[ -n "$main" ] || fail "no main window"
# The log is in and its dashboard built: what an exit has to take down is all there.
timeout 180 bash -c 'until grep -q "input: Log: sample" "$0"/root/logs/filelog-*.log 2>/dev/null; do sleep 0.2; done' \
    "$work" || fail "the program log does not name the played log"

python=/usr/bin/python3
[ -x "$python" ] || python=python3
# A close request the loaded program has not begun to answer is repeated, as a user clicks again.
deadline=$((SECONDS + 180))
while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
    "$python" "$repo/tests/app/xscreen.py" close "$main" 2>/dev/null || true
    again=$((SECONDS + 20))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$again" ]; do sleep 0.2; done
done
kill -0 "$pid" 2>/dev/null && fail "the program does not end after the close request"
status=0
wait "$pid" || status=$?
pid=
grep -q "LeakSanitizer" "$work/out.txt" && fail "memory of the program's own is left at exit"
[ "$status" = 0 ] || fail "exit status $status"
echo "the program ended with 0 and no leak"
