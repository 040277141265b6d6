#!/usr/bin/env bash
# Runs a command under a window manager of its own (openbox) on the display, for the tests of what the
# manager's frame and title bar change; the manager has named itself on the root window before the command
# starts. Meant inside own_display.sh: a display that has a manager already keeps it (openbox then ends).
# QUOR_PANEL=<pixels> keeps that much of the screen's bottom from the windows, as a desktop's panel does:
# the manager takes it off the work area it names on the root window.
#   with_window_manager.sh <command> [argument ...]
set -uo pipefail
config=()
rc=
if [ -n "${QUOR_PANEL:-}" ]; then
    if ! [[ $QUOR_PANEL =~ ^[0-9]+$ ]]; then
        echo "with_window_manager.sh: QUOR_PANEL=$QUOR_PANEL is not a number of pixels" >&2
        exit 1
    fi
    rc=$(mktemp)
    sed "/<margins>/,/<\/margins>/s|<bottom>[0-9]*</bottom>|<bottom>$QUOR_PANEL</bottom>|" \
        /etc/xdg/openbox/rc.xml >"$rc"
    config=(--config-file "$rc")
fi
openbox "${config[@]}" >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; [ -n "$rc" ] && rm -f "$rc"' EXIT
python=/usr/bin/python3
[ -x "$python" ] || python=python3
managed() {
    "$python" -c 'import sys
from Xlib import display
d = display.Display()
sys.exit(0 if d.screen().root.get_full_property(d.intern_atom("_NET_SUPPORTING_WM_CHECK"), 0) else 1)' \
        2>/dev/null
}
for _ in $(seq 300); do
    managed && break
    sleep 0.1
done
managed || { echo "with_window_manager.sh: no window manager came up within 30 s" >&2; exit 1; }
"$@"
