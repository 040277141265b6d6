#!/usr/bin/env bash
# The set-up waits for another package install to end instead of failing at once, and gives up, saying so,
# when the lock outlasts its bound. A package of the test's own is installed from a local file while a
# holder keeps the dpkg front-end lock, as a running apt-get does, and removed again afterwards.
# Usage: install_deps_lock_test.sh SOURCE_DIR
set -euo pipefail
src=$1
if [ "$(id -u)" -ne 0 ] || ! command -v dpkg-deb >/dev/null; then
    echo "skipped: installing a package needs root and dpkg-deb"
    exit 77
fi
work=$(mktemp -d)
holder=""
# A name of this run's own: another run of this test on the machine (a second checkout's tests) installs and
# removes its own package, never this one.
probe=quordesk-lock-probe-$$
cleanup() {
    [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
    dpkg -r "$probe" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
dpkg -r "$probe" >/dev/null 2>&1 || true

mkdir -p "$work/pkg/DEBIAN"
cat >"$work/pkg/DEBIAN/control" <<CONTROL
Package: $probe
Version: 1.0
Architecture: all
Maintainer: QuorDesk tests <tests@localhost>
Description: an empty package the set-up's lock test installs
CONTROL
dpkg-deb --build "$work/pkg" "$work/$probe.deb" >/dev/null

# Holds the lock as apt does (a POSIX record lock) until the file named by the second argument says the
# set-up has told that it waits (never with "hold"), or the set-up has ended; writes $1 once it holds.
hold_lock() {
    python3 - "$1" "$2" "$work/ended" <<'PY' &
import fcntl, os, sys, time
lock = open("/var/lib/dpkg/lock-frontend", "w")
fcntl.lockf(lock, fcntl.LOCK_EX)
open(sys.argv[1], "w").write("held")
while not os.path.exists(sys.argv[3]):
    if sys.argv[2] != "hold" and os.path.exists(sys.argv[2]) and "waiting" in open(sys.argv[2]).read():
        break
    time.sleep(0.05)
PY
    holder=$!
    for _ in $(seq 600); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    echo "FAIL: the lock holder did not start"
    exit 1
}

fail=0
# 1. The lock is let go once the set-up says it waits: the set-up then installs and ends well.
hold_lock "$work/held1" "$work/out1"
if ! QUOR_DEPS_PACKAGES="$work/$probe.deb" QUOR_APT_LOCK_WAIT=300 bash "$src/scripts/install-deps.sh" \
    >"$work/out1" 2>&1; then
    echo "FAIL: the set-up failed while another install held the lock for a while:"; cat "$work/out1"; fail=1
fi
touch "$work/ended"
wait "$holder" || true
holder=""
grep -q "waiting up to 300 s for another package install to end: the lock /var/lib/dpkg/lock-frontend" \
    "$work/out1" || { echo "FAIL: the wait was not told:"; cat "$work/out1"; fail=1; }
dpkg-query -W -f='${Status}' "$probe" 2>/dev/null | grep -q "ok installed" ||
    { echo "FAIL: the package was not installed after the wait"; fail=1; }
dpkg -r "$probe" >/dev/null 2>&1 || true
rm -f "$work/ended"

# 2. A lock held past the bound: the set-up gives up, non-zero, saying what it waited for.
hold_lock "$work/held2" hold
if QUOR_DEPS_PACKAGES="$work/$probe.deb" QUOR_APT_LOCK_WAIT=3 bash "$src/scripts/install-deps.sh" \
    >"$work/out2" 2>&1; then
    echo "FAIL: the set-up said it was done while the lock was held past its bound:"; cat "$work/out2"; fail=1
fi
touch "$work/ended"
wait "$holder" || true
holder=""
grep -q "the package lock was still held after 3 s" "$work/out2" ||
    { echo "FAIL: the bound's end was not told:"; cat "$work/out2"; fail=1; }
if dpkg-query -W -f='${Status}' "$probe" 2>/dev/null | grep -q "ok installed"; then
    echo "FAIL: the package was installed although the lock was never let go"; fail=1
fi
[ "$fail" -eq 0 ] && echo "install_deps_lock: 2 passed, 0 failed"
exit "$fail"
