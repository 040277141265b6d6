#!/bin/bash
# Fills the writable root of QuorDesk for its first start and prints the path of the sample log:
#   scripts/first-run.sh <root> <quordesk_sample_log> [port]
# Files already in the root are kept, so the user's settings survive later runs; the sample log is written
# once. A port (e.g. /dev/ttyUSB0) becomes the ECU port of the settings.
set -euo pipefail
root=$1
tool=$2
port=${3:-}
repo=$(cd "$(dirname "$0")/.." && pwd)

mkdir -p "$root/config" "$root/QUOR_Files" "$root/logs"
for f in "$repo"/resources/config/* "$repo"/resources/sample/quorDesk-k7-*.ini; do
    [ -e "$root/config/$(basename "$f")" ] || cp "$f" "$root/config/"
done

settings="$root/config/v7azu.cfg"
if [ -n "$port" ]; then
    if [ -e "$settings" ] && grep -q '^port=' "$settings"; then
        tmp=$(mktemp "$root/config/.v7azu.XXXXXX")
        awk -v p="$port" '/^port=/ && !done { print "port=" p; done = 1; next } { print }' "$settings" >"$tmp"
        mv "$tmp" "$settings"
    elif [ -e "$settings" ]; then
        tmp=$(mktemp "$root/config/.v7azu.XXXXXX")
        { echo "port=$port"; cat "$settings"; } >"$tmp"
        mv "$tmp" "$settings"
    else
        echo "port=$port" >"$settings"
    fi
fi

description=$(ls "$repo"/resources/sample/quorDesk-k7-*.ini | head -n 1)
sample="$root/QUOR_Files/sample.quorlog"
if [ ! -e "$sample" ]; then
    "$tool" "$root/config/$(basename "$description")" "$sample" >&2
fi
echo "$sample"
