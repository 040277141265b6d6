#!/usr/bin/env bash
# Runs a command under a window manager of its own (openbox) on the display, for the tests of what the
# manager's frame and title bar change; the manager has named itself on the root window before the command
# starts. Meant inside own_display.sh: a display that has a manager already keeps it (openbox then ends).
#   with_window_manager.sh <command> [argument ...]
set -uo pipefail
openbox >/dev/null 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null' EXIT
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
