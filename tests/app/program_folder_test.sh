#!/bin/bash
# The real program finds the folder it is installed in however it is started: by a path relative to another
# folder, through a symbolic link elsewhere, by its bare name through PATH: no picture of its toolbar and
# windows is missing.
#   program_folder_test.sh <repository> <quordesk_sample_log> <quordesk>
set -euo pipefail
source "$(dirname "$0")/program_root.sh"
program_session "$0" "$@"
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/root/logs/filelog-*.log; do [ -e "$log" ] && tail -n 40 "$log" >&2; done
    exit 1
}

program_root "$work" "$repo" "$program" "$tool" >/dev/null || fail "the first-run script failed"
built=$(dirname "$program")
[ -d "$built/help2" ] || fail "the build ships no help book"
cp -r "$built/help2" "$work/app/help2"
mkdir -p "$work/elsewhere" "$work/links"
ln -s "$work/app/quordesk" "$work/links/qd"

# Starts the program from $work/elsewhere as "$@" names it, waits (bounded) until its main window has
# shown its welcome screen, ends it and checks what its log tells of the pictures it looked for.
start() {
    local how=$1
    shift
    rm -rf "$work/root/logs"
    (cd "$work/elsewhere" && exec env QUORDIR_RW="$work/root" "$@" >"$work/out.txt" 2>&1) &
    pid=$!
    local log= shown="function: QuorWelcomeScreen::QuorWelcomeScreen()"
    for _ in $(seq 1 900); do
        log=$(ls "$work"/root/logs/filelog-*.log 2>/dev/null | head -n 1 || true)
        [ -n "$log" ] && grep -q "$shown" "$log" && break
        kill -0 "$pid" 2>/dev/null || fail "$how: the program ended before its window came"
        sleep 0.1
    done
    [ -n "$log" ] && grep -q "$shown" "$log" || fail "$how: the main window did not come"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=
    if grep -q "GetImage() not found" "$log"; then
        fail "$how: pictures not found: $(grep -m1 "GetImage() not found" "$log")"
    fi
    echo "ok: $how"
}

start "a relative path" ../app/quordesk
start "a symbolic link" "$work/links/qd"
start "PATH" env PATH="$work/app:$PATH" quordesk
