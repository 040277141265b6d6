# Sourced by the tests that start the real program as "make run" starts it.
#   program_root <work folder> <repository> <quordesk> <quordesk_sample_log>
# puts a copy of the program beside its read-only files in <work>/app, as the build folder holds it after
# "make run", fills a fresh writable root <work>/root with the first-run script and prints the sample log it
# wrote.
# The shipped map server gives way to a refused local port: nothing leaves the machine.
program_root() {
    local work=$1 repo=$2 program=$3 tool=$4 sample
    mkdir -p "$work/app/config"
    # A copy: the program finds its folder from its own file, links resolved.
    cp "$program" "$work/app/quordesk"
    cp -r "$repo"/resources/config/* "$work/app/config/"
    ln -s "$repo/resources/graphics" "$work/app/graphics"
    sample=$(bash "$repo/scripts/first-run.sh" "$work/root" "$tool") || return 1
    cat >"$work/root/config/maps.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<MapsConfig>
  <MapServer title="Local" url="http://127.0.0.1:9">
    <Layer title="streets" server="http://127.0.0.1:9/%zoom/%x/%y.png" cachedir="%quordocuments%/tiles/local"
           imagetype="wxBITMAP_TYPE_PNG"/>
  </MapServer>
</MapsConfig>
XML
    echo "$sample"
}

#   program_session "$0" <repository> <quordesk_sample_log> <quordesk>
# sets $repo, $tool and $program from the calling script's arguments, starts that script again under a
# virtual X server when there is no display, refuses to go on without the window manager, and makes the work
# folder $work; at exit the program ($pid) and the window manager ($wm), where the script set them, are ended
# and $work is removed.
program_session() {
    local script=$1
    shift
    repo=$1
    tool=$2
    program=$3
    if [ -z "${DISPLAY:-}" ]; then
        exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$script" "$@"
    fi
    command -v openbox >/dev/null || { echo "FAIL: openbox is needed (scripts/install-deps.sh)" >&2; exit 1; }
    work=$(mktemp -d)
    pid=
    wm=
    trap program_session_end EXIT
}

program_session_end() {
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    if [ -n "$wm" ]; then kill "$wm" 2>/dev/null || true; wait "$wm" 2>/dev/null || true; fi
    rm -rf "$work"
}
