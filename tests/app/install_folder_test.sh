#!/bin/bash
# The real program, started as "make run" starts it, leaves the folder it is installed in as it was: the
# first start on a fresh writable root and a close make nothing beside the program, every file it writes
# lies under the user's root; and a second start with the install folder read-only to the user comes up
# all the same and writes there nothing either.
#   install_folder_test.sh <repository> <quordesk_sample_log> <quordesk>
set -euo pipefail
source "$(dirname "$0")/program_root.sh"
program_session "$0" "$@"
trap 'chmod -R u+w "$work" 2>/dev/null || true; program_session_end' EXIT
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/root/logs/filelog-*.log; do [ -e "$log" ] && tail -n 40 "$log" >&2; done
    [ -e "$work/out.txt" ] && tail -n 20 "$work/out.txt" >&2
    exit 1
}

# The install folder holds the program and the read-only files that "make run" puts beside it, as copies of
# their own (a link into the tree would let a write reach the tree and escape the comparison).
sample=$(program_root "$work" "$repo" "$program" "$tool") || fail "the first-run script failed"
built=$(dirname "$program")
rm "$work/app/graphics"
cp -r "$repo/resources/graphics" "$work/app/graphics"
for shipped in help2 defaultfirmwareconfigs; do
    [ -d "$built/$shipped" ] && cp -r "$built/$shipped" "$work/app/$shipped"
done
[ -n "$(ls "$work/app/defaultfirmwareconfigs" 2>/dev/null)" ] || fail "the build ships no sample configurations"
mkdir -p "$work/home"

# Every entry of the install folder with its kind, size, time and mode.
listing() { (cd "$work/app" && find . -printf '%y %p %s %T@ %m\n' | LC_ALL=C sort); }

screen=$(dirname "$0")/xscreen.py
python=/usr/bin/python3
[ -x "$python" ] || python=python3
openbox >/dev/null 2>&1 &
wm=$!

# Starts the program on the root with the sample, waits for its main window and the played log, and closes
# it as a window manager does; the exit status must be 0.
run_once() {
    local logs_before
    logs_before=$(find "$work/root/logs" -name 'filelog-*.log' | wc -l)
    HOME="$work/home" QUORDIR_RW="$work/root" "$work/app/quordesk" -play "$sample" >"$work/out.txt" 2>&1 &
    pid=$!
    local deadline=$((SECONDS + 120)) main=
    while [ -z "$main" ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
        main=$({ xdotool search --all --onlyvisible --pid "$pid" --name '^QuorDesk$' 2>/dev/null || true; } |
            head -n 1)
        [ -n "$main" ] || sleep 0.2
    done
    [ -n "$main" ] || fail "no main window"
    timeout 120 bash -c 'until [ "$(find "$0/root/logs" -name "filelog-*.log" | wc -l)" -gt "$1" ] &&
        grep -q "input: Log: sample" "$(ls -t "$0"/root/logs/filelog-*.log | head -n 1)"; do sleep 0.2; done' \
        "$work" "$logs_before" || fail "the program log does not name the played log"
    deadline=$((SECONDS + 120))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        "$python" "$screen" close "$main" 2>/dev/null || true
        local again=$((SECONDS + 15))
        while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$again" ]; do sleep 0.2; done
    done
    kill -0 "$pid" 2>/dev/null && fail "the program does not end after the close request"
    local status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" = 0 ] || fail "exit status $status"
}

before=$(listing)
run_once
after=$(listing)
[ "$before" = "$after" ] || fail "the first start changed the install folder:
$(diff <(echo "$before") <(echo "$after") || true)"
# What the run wrote went to the user's root: its program log and its settings.
ls "$work"/root/logs/filelog-*.log >/dev/null 2>&1 || fail "no program log in the user's root"
[ -s "$work/root/config/gui.cfg" ] || fail "the window's settings were not saved in the user's root"

chmod -R a-w "$work/app"
run_once
after=$(listing)
chmod -R u+w "$work/app"
before=$(echo "$before" | sed 's/ [0-7]*$//')
[ "$before" = "$(echo "$after" | sed 's/ [0-7]*$//')" ] || fail "the read-only start changed the install folder"
echo "the install folder is unchanged by two runs"
