#!/bin/bash
# The real program started as "make run" starts it: a fresh writable root filled by the first-run script,
# the sample log played from the command line, on a display with a window manager. The start-up group of
# the shipped dashboard is stored docked: it comes up as a page of the main window, not as windows of its
# own, its seven gauges built with their descriptors and theme found, and the program log names the
# played log. The window takes the screen's work area; the Play button of its toolbar, pressed through XTest,
# makes the needle move; a window manager's close request ends the program with 0, its window layout and
# the group's rows saved. Two more starts and closes leave every stored gauge rectangle as shipped.
#   first_start_gauges_test.sh <repository> <quordesk_sample_log> <quordesk>
set -euo pipefail
source "$(dirname "$0")/program_root.sh"
program_session "$0" "$@"
fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/root/logs/filelog-*.log; do [ -e "$log" ] && tail -n 40 "$log" >&2; done
    [ -e "$work/out.txt" ] && tail -n 20 "$work/out.txt" >&2
    exit 1
}

# The program beside its read-only files on a fresh root, as "make run" starts it.
sample=$(program_root "$work" "$repo" "$program" "$tool") || fail "the first-run script failed"

# A window manager of its own when the display has none yet (a second one ends at once, harmlessly).
openbox >/dev/null 2>&1 &
wm=$!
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
# The group is shown once the description is read; its page is in the main window.
timeout 120 bash -c 'until grep -q "GaugeGroupManager::OnShowGroup" "$0"/root/logs/filelog-*.log 2>/dev/null; do sleep 0.2; done' \
    "$work" || fail "the start-up group is not shown"
grep -q "isFloating=0" "$work"/root/logs/filelog-*.log || fail "the docked group opens floating"
if xdotool search --all --onlyvisible --pid "$pid" --name '^(QuorGauge|Digital|Text|ArcBar|Graph|MultiGraph|VE Table)$' \
    >/dev/null 2>&1; then
    fail "a gauge of the docked group has a window of its own"
fi
kill -0 "$pid" 2>/dev/null || fail "the program ended"
# The log line follows the group's building; it is awaited.
timeout 120 bash -c 'until grep -q "input: Log: sample" "$0"/root/logs/filelog-*.log 2>/dev/null; do sleep 0.2; done' \
    "$work" || fail "the program log does not name the played log"
# Each window holds its gauge: no item was refused for want of a factory.
if grep -q "WidgetFactoryManager: no" "$work"/root/logs/filelog-*.log; then fail "gauges not built"; fi
kill -0 "$pid" 2>/dev/null || fail "the program ended"
# Each gauge found its descriptor and the theme file was read.
logs=("$work"/root/logs/filelog-*.log)
grep -q "LoadDescriptors .*db name: $work/root/config/k7desc.db" "${logs[@]}" || fail "no descriptor database"
if grep -E "User log: (gdesc_not_found|symbol_not_found|theme_file_error|db_file_bad_ext)" "${logs[@]}"; then
    fail "a gauge misses its descriptor or theme"
fi

screen=$(dirname "$0")/xscreen.py
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# A search that finds nothing for a moment (the window manager reparents the window) is no failure here.
window_of() { { xdotool search --all --onlyvisible --pid "$pid" --name "^$1\$" 2>/dev/null || true; } | head -n 1; }
# The window is looked for again until it answers: up to half a minute while the program runs.
await_main() {
    local deadline=$((SECONDS + 30))
    main=$(window_of QuorDesk)
    while [ -z "$main" ] && [ "$SECONDS" -lt "$deadline" ] && kill -0 "$pid" 2>/dev/null; do
        sleep 0.2
        main=$(window_of QuorDesk)
    done
}
await_main
[ -n "$main" ] || fail "main window gone"
# A fresh root has no saved size: the 1280x1024 screen's work area, not the settings' small default. The
# window manager may show the frame at its natural size for a moment before the size it was given.
deadline=$((SECONDS + 30))
while :; do
    eval "$(xdotool getwindowgeometry --shell "$main" | sed 's/^/MAIN_/')"
    { [ "$MAIN_WIDTH" -ge 1000 ] && [ "$MAIN_HEIGHT" -ge 800 ]; } || [ "$SECONDS" -ge "$deadline" ] && break
    sleep 0.2
done
[ "$MAIN_WIDTH" -ge 1000 ] && [ "$MAIN_HEIGHT" -ge 800 ] || fail "main window ${MAIN_WIDTH}x$MAIN_HEIGHT"
eval "$(xdotool getdisplaygeometry --shell | sed 's/^/SCREEN_/')"
# The needle gauge, the group's top-left item, lies at the top-left corner of the page's black canvas below
# the tab strip, 230 x 230 of the 1024-pixel reference scaled to the screen's width.
# The page is laid out while the window settles: its place counts once two shots a second apart agree.
canvas=
previous=
deadline=$((SECONDS + 120))
while [ -z "$canvas" ] && [ "$SECONDS" -lt "$deadline" ]; do
    "$python" "$screen" shot "$work/page.ppm"
    found=$("$python" "$screen" canvas "$work/page.ppm" "$MAIN_X" "$MAIN_Y" "$MAIN_HEIGHT") || found=
    if [ -n "$found" ] && [ "$found" = "$previous" ]; then canvas=$found; fi
    previous=$found
    [ -n "$canvas" ] || sleep 1
done
[ -n "$canvas" ] || fail "no dashboard page in the main window"
read -r canvas_x canvas_y <<<"$canvas"
scaled() { echo $(( ($1 * SCREEN_WIDTH + 512) / 1024 )); }
needle_area="$canvas_x $canvas_y $(scaled 230) $(scaled 230)"

# Play is enabled once the log is in: its green picture shows on the toolbar at the window's top.
play=
deadline=$((SECONDS + 120))
while [ -z "$play" ] && [ "$SECONDS" -lt "$deadline" ]; do
    "$python" "$screen" shot "$work/toolbar.ppm"
    play=$("$python" "$screen" find "$work/toolbar.ppm" 30 200 80 "$MAIN_X" "$MAIN_Y" "$MAIN_WIDTH" 200) || play=
    [ -n "$play" ] || sleep 0.5
done
[ -n "$play" ] || fail "no enabled Play button"

# Two screenshots a second apart, into a.ppm and b.ppm; true when they differ inside the needle's window.
needle_changed() {
    "$python" "$screen" shot "$work/a.ppm"
    sleep 1
    "$python" "$screen" shot "$work/b.ppm"
    "$python" "$screen" differ "$work/a.ppm" "$work/b.ppm" $needle_area
}
# Before Play the needle comes to rest on the log's first record.
still=
deadline=$((SECONDS + 120))
while [ -z "$still" ] && [ "$SECONDS" -lt "$deadline" ]; do
    needle_changed || still=1
done
[ -n "$still" ] || fail "the needle moves before Play"

read -r play_x play_y <<<"$play"
xdotool mousemove --sync "$play_x" "$play_y" click 1
moved=
deadline=$((SECONDS + 120))
while [ -z "$moved" ] && [ "$SECONDS" -lt "$deadline" ]; do
    ! needle_changed || moved=1
done
[ -n "$moved" ] || fail "the needle does not move after Play"

# The window manager's close: the program saves and ends by itself.
gauges="$work/root/config/gauges-1024x768.db"
# On a heavily loaded machine a request sent just after Play was seen to go unanswered now and then (the
# program idle, no pointer grab held, its close never begun); as a user clicks the close box again, the
# request is repeated after 15 s when the program log shows no close begun (the group's save is its first
# step), never while a close runs.
close_program() {
    local log lines_before deadline requests again status
    log=$(ls -t "$work"/root/logs/filelog-*.log | head -n 1)
    lines_before=$(wc -l <"$log")
    deadline=$((SECONDS + 120))
    requests=0
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
        if [ "$requests" = 0 ] || ! tail -n +"$((lines_before + 1))" "$log" | grep -q "SAVE groupName="; then
            "$python" "$screen" close "$main" 2>/dev/null || true
            requests=$((requests + 1))
        fi
        again=$((SECONDS + 15))
        while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$again" ]; do sleep 0.2; done
    done
    [ "$requests" -le 1 ] || echo "note: the program ended after $requests close requests" >&2
    kill -0 "$pid" 2>/dev/null && fail "the program does not end after the close request"
    status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" = 0 ] || fail "exit status $status"
}
# Every gauge rectangle of the start-up group, one line each.
rectangles() {
    "$python" -c 'import sqlite3, sys
for row in sqlite3.connect(sys.argv[1]).execute(
        "select id, x, y, width, height from gauges where group_id = 1 order by id"):
    print(*row)' "$1"
}
shipped=$(rectangles "$repo/resources/config/gauges-1024x768.db")
close_program
gui="$work/root/config/gui.cfg"
grep -q '^\[layout/maingui\]' "$gui" || fail "no window layout in gui.cfg"
# The frame's width is stored, its border that the window manager draws included.
# Other windows keep their own layouts in the file: the main window's width is the one of its group.
saved_width=$(sed -n '/^\[layout\/maingui\]/,/^\[/s/^width=//p' "$gui" | head -n 1)
[ -n "$saved_width" ] && [ "$saved_width" -ge "$MAIN_WIDTH" ] && [ "$saved_width" -le $((MAIN_WIDTH + 16)) ] ||
    fail "window width not saved: $(cat "$gui")"
# The start-up group was saved as the program closed, and every gauge of the group is still there (the
# rows written back equal to what was read leave the file's bytes as they were).
grep -q "SAVE groupName=Main" "$work"/root/logs/filelog-*.log || fail "the group was not saved"
rows=$("$python" -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(
    "select count(*) from gauges where group_id = 1 and width > 0 and height > 0").fetchone()[0])' "$gauges")
[ "$rows" = 7 ] || fail "the group has $rows gauge rows"
[ "$(rectangles "$gauges")" = "$shipped" ] || fail "the first close changed the rectangles: $(rectangles "$gauges")"

# Two more starts, each on the same root with the sample as a log opened at start, and closes: the group's
# rectangles are read and written back unchanged.
for cycle in 2 3; do
    QUORDIR_RW="$work/root" "$work/app/quordesk" -play "$sample" >"$work/out.txt" 2>&1 &
    pid=$!
    await_window QuorDesk || fail "no main window at start $cycle"
    await_main
    timeout 120 bash -c 'until [ "$(grep -h -c "GaugeGroupManager::OnShowGroup" "$0"/root/logs/filelog-*.log | \
        awk "{ s += \$1 } END { print s + 0 }")" -ge "$1" ]; do sleep 0.2; done' "$work" "$cycle" || fail "no group at start $cycle"
    close_program
    [ "$(rectangles "$gauges")" = "$shipped" ] ||
        fail "start $cycle changed the rectangles: $(rectangles "$gauges") (shipped: $shipped)"
done
echo "first start gauges: ok"
