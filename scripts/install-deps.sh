#!/usr/bin/env bash
# Installs the Debian packages QuorDesk needs to build, test and run; only the missing ones.
# Works as root directly and through sudo otherwise.
set -euo pipefail

PACKAGES=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld clang-format
    # GUI toolkit and its parts
    libwxgtk3.2-dev libwxgtk-webview3.2-dev libwxsqlite3-3.2-dev
    # the accessibility toolkit's headers, for the accessible objects of the buttons drawn on canvases
    libatk1.0-dev
    # the toolkit's headers, for the one correction of a window's first layout under a window manager
    libgtk-3-dev
    # the message bus's headers, where a press the program refuses is answered so on the accessibility bus
    libdbus-1-dev
    # storage, graphics, fonts
    libsqlite3-dev libagg-dev libfreetype-dev libftgl-dev
    libgl-dev libglu1-mesa-dev mesa-common-dev freeglut3-dev fonts-liberation
    fonts-dejavu-core fonts-dseg libfontconfig-dev
    # audio
    portaudio19-dev libportaudiocpp0
    # general libraries
    libboost-dev libboost-system-dev libboost-filesystem-dev libboost-regex-dev libboost-thread-dev
    libcurl4-openssl-dev nlohmann-json3-dev libssl-dev libserialport-dev zlib1g-dev
    # the desktop's keyring (the Secret Service), which holds the proxy password
    libsecret-1-dev
    # tests
    libgtest-dev libgmock-dev googletest libbenchmark-dev xvfb xauth ser2net xdotool gpsbabel sox python3 openssl unzip
    # the display server's test extension, through which the key-latency benchmark presses its keys from a
    # thread of its own
    libxtst-dev
    # the end-to-end tests read the screen and close windows as a window manager would, and run the
    # program under a real window manager
    python3-xlib openbox
    # the accessibility bus (its daemons, a session bus to carry it, a client), on which a test reads the
    # program as a screen reader does
    at-spi2-core dbus-daemon dbus-bin python3-dbus
    # a bytecode formula evaluator of another make, which the evaluator's benchmark compares against
    libmuparser-dev
    # a Modbus ASCII peer of another make for the Modbus link's end-to-end tests
    # (its serial server needs the serial modules, which the package only recommends)
    python3-pymodbus python3-serial-asyncio
    # a Secret Service with a keyring of the test's own on a private session bus, and a client of another
    # make that reads back what the program stored in it
    gnome-keyring libsecret-tools
    # the keyring's prompter of the tests, which answers as a user would when the keyring asks
    libgcr-3-dev
)

# QUOR_DEPS_PACKAGES replaces the list (names, or paths of local .deb files) for installing a few alone.
if [ -n "${QUOR_DEPS_PACKAGES:-}" ]; then
    read -r -a PACKAGES <<<"$QUOR_DEPS_PACKAGES"
fi
# Another install on the machine (the system's own upgrade, a second build's set-up) holds the package lock
# for minutes at a time: wait for it up to this many seconds before giving up.
LOCK_WAIT=${QUOR_APT_LOCK_WAIT:-900}

# One query for the whole list (a query per package took seconds at every build).
# dpkg-query exits non-zero when a package was never installed: that is the answer asked for, not a failure.
installed=" $( { dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true; } |
    awk '$NF == "installed" && $(NF-1) == "ok" { printf "%s ", $1 }')"
missing=()
for p in "${PACKAGES[@]}"; do
    [[ $installed == *" $p "* ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

# Runs apt-get, waiting while another process holds one of its locks. apt-get update does not wait for the
# lists' lock by itself, so both steps are retried alike: apt is asked not to wait, and each refusal for a lock
# is tried again every two seconds until LOCK_WAIT runs out; what holds the lock is said once.
apt_get() {
    local err deadline=$((SECONDS + LOCK_WAIT)) told=""
    err=$(mktemp)
    while true; do
        if $SUDO apt-get -o DPkg::Lock::Timeout=0 "$@" >/dev/null 2>"$err"; then
            rm -f "$err"
            return 0
        fi
        local held
        held=$(sed -n 's/^E: Could not get lock \(.*\)$/\1/p' "$err" | head -n 1)
        if [ -z "$held" ] || [ "$SECONDS" -ge "$deadline" ]; then
            cat "$err" >&2
            rm -f "$err"
            [ -z "$held" ] || echo "install-deps: the package lock was still held after ${LOCK_WAIT} s (QUOR_APT_LOCK_WAIT sets the wait)" >&2
            return 1
        fi
        if [ "$held" != "$told" ]; then
            echo "install-deps: waiting up to ${LOCK_WAIT} s for another package install to end: the lock $held"
            told=$held
        fi
        sleep 2
    done
}

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Local package files need no package lists.
for p in "${missing[@]}"; do
    if [[ $p != *.deb ]]; then
        apt_get update -qq
        break
    fi
done
apt_get install -y -qq --no-install-recommends "${missing[@]}"
echo "install-deps: done"
