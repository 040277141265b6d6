#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (Xvfb picks a free display number), for the tests that
# drive the display's pointer and keyboard: no window of another test can be mapped under their pointer or
# take their keys, so they need not run alone. The screen is 1280 x 1024, or the size QUOR_SCREEN names
# ("1600x1000"), for the tests of a display shape.
#   own_display.sh <command> [argument ...]
set -uo pipefail
dir=$(mktemp -d)
xvfb=
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$dir"
}
trap cleanup EXIT
screen=${QUOR_SCREEN:-1280x1024}
if ! [[ $screen =~ ^[0-9]+x[0-9]+$ ]]; then
    echo "own_display.sh: QUOR_SCREEN=$screen is not a size like 1600x1000" >&2
    exit 1
fi
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$dir/display" >"$dir/log" 2>&1 &
xvfb=$!
for _ in $(seq 300); do
    [ -s "$dir/display" ] && break
    if ! kill -0 "$xvfb" 2>/dev/null; then
        echo "own_display.sh: the virtual X server did not start:" >&2
        cat "$dir/log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ ! -s "$dir/display" ]; then
    echo "own_display.sh: the virtual X server gave no display number within 30 s" >&2
    exit 1
fi
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
"$@"
