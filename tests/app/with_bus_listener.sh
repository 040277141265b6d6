#!/usr/bin/env bash
# Runs a command while a screen reader's side of the accessibility bus listens to every event and reads
# the objects they come from (bus_listener.py), as on a desktop with a screen reader or a magnifier: the
# toolkit's bridge then tells the bus of every window, focus and child that comes and goes. Meant inside a
# session bus of its own (dbus-run-session). Fails when the listener never got onto the bus, ended early
# or heard nothing, so that a run without the bus's traffic does not pass for one with it.
#   with_bus_listener.sh <command> [argument ...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
count=$(mktemp)
rm -f "$count"
/usr/bin/python3 "$here/bus_listener.py" "$count" &
listener=$!
trap 'kill "$listener" 2>/dev/null; wait "$listener" 2>/dev/null; rm -f "$count"' EXIT
for _ in $(seq 300); do
    [ -s "$count" ] && break
    kill -0 "$listener" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$count" ]; then
    echo "with_bus_listener.sh: the listener did not get onto the accessibility bus within 30 s" >&2
    exit 1
fi
"$@"
status=$?
if ! kill -0 "$listener" 2>/dev/null; then
    echo "with_bus_listener.sh: the listener ended while the command ran" >&2
    exit 1
fi
sleep 3
heard=$(cat "$count")
echo "with_bus_listener.sh: the listener read $heard events of the bus"
if [ "${heard:-0}" -eq 0 ]; then
    echo "with_bus_listener.sh: the listener heard no event: the bridge told the bus nothing" >&2
    exit 1
fi
exit $status
