#!/bin/bash
# Fills the writable root of QuorDesk for its first start and prints the path of the sample log:
#   scripts/first-run.sh <root> <quordesk_sample_log> [port]
# Files already in the root are kept, so the user's settings survive later runs; the sample log is written
# once. A port (e.g. /dev/ttyUSB0) becomes the ECU port of the settings and switches the link on;
# without one, a fresh root starts with the link off.
set -euo pipefail
root=$1
tool=$2
port=${3:-}
repo=$(cd "$(dirname "$0")/.." && pwd)

# The k7's own description (firmware 1.2.23, whose values the compiled description computes) replaces the
# older sample's (1.1.90) once the tree carries it whole (not marked ";@partial") and ships its firmware's
# headers beside the sample's (resources/sample/fw_desc/firmware_<version>): the first start's configuration
# is saved and validated over them. Both descriptions are installed; the sample log is written over the
# chosen one, so the first start replays it through that firmware's description.
description=
for f in "$repo"/compiled/k7-1.2.23/quorDesk-k7-*.ini; do
    version=$(basename "$f" .ini)
    version=${version#quorDesk-k7-}
    if [ -e "$f" ] && ! grep -q '^;@partial' "$f" && [ -d "$repo/resources/sample/fw_desc/firmware_$version" ]; then
        description=$f
        break
    fi
done
[ -n "$description" ] || description=$(ls "$repo"/resources/sample/quorDesk-k7-*.ini | head -n 1)

mkdir -p "$root/config" "$root/QUOR_Files" "$root/logs"
# The databases the build makes from their SQL sources lie in the config folder beside the tool.
built=$(cd "$(dirname "$tool")" && pwd)/config
for f in "$repo"/resources/config/* "$repo"/resources/sample/quorDesk-k7-*.ini "$description" \
    "$built"/*.s3db; do
    [ -e "$f" ] || continue
    [ -e "$root/config/$(basename "$f")" ] || cp -r "$f" "$root/config/"
done

# The firmware headers of the sample's firmware: configuration files are saved and converted over them,
# and the EEPROM configuration is named from its build files. A file missing from an earlier root's
# folder is added; the user's own files there are kept.
mkdir -p "$root/config/fw_desc"
for d in "$repo"/resources/sample/fw_desc/*/; do
    folder="$root/config/fw_desc/$(basename "$d")"
    mkdir -p "$folder"
    for f in "$d"*; do
        [ -e "$folder/$(basename "$f")" ] || cp -r "$f" "$folder/"
    done
done

settings="$root/config/v7azu.cfg"
fresh=0
if [ ! -e "$settings" ]; then
    # A fresh root gets the shipped dashboard: the k7's groups and its gauges for a 4:3, a 16:10 and a
    # 16:9 screen (the nearest ratio is chosen on other screens; ratios in ascending order), the
    # descriptors that give its gauges their scales, the log graph's lanes, the toolbars with the replay
    # buttons and the flags, the flags' states, and the profiles of the columns and differential gauges,
    # whose editors save new ones there. The sample's
    # firmware shows temperatures in degrees Celsius (its CELSIUS option), as the shipped gauges and the VE
    # analyzer's coolant filter read them.
    fresh=1
    tmp=$(mktemp "$root/config/.v7azu.XXXXXX")
    printf '[devices/k7]\ngroupFile=groups.db\ndescriptorFile=k7desc.db\nlayoutFile=k7layout.db\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n' \
        'flagFile=k7flags.db' 'colsGaugeFile=k7cols.db' 'diffGaugeFile=k7diff.db' \
        'multigraphDescFile=MultiGraphDesc.db' '[devices/k7/defaultgaugesfiles]' 'r_4_3=gauges-1024x768.db' \
        'r_16_10=gauges-1280x800.db' 'r_16_9=gauges-1366x768.db' '[sessions/params]' 'CELSIUS=1' >"$tmp"
    mv "$tmp" "$settings"
fi
# Sets a key of the settings' root section (before the first "[section]"), keeping every other line.
set_key() {
    local key=$1 value=$2 tmp
    tmp=$(mktemp "$root/config/.v7azu.XXXXXX")
    if [ -s "$settings" ]; then
        awk -v k="$key" -v v="$value" '
            BEGIN { done = 0 }
            !done && /^\[/ { print k "=" v; done = 1 }
            !done && index($0, k "=") == 1 { print k "=" v; done = 1; next }
            { print }
            END { if (!done) print k "=" v }' "$settings" >"$tmp"
    else
        echo "$key=$value" >"$tmp"
    fi
    mv "$tmp" "$settings"
}
if [ -n "$port" ]; then
    set_key port "$port"
    set_key comm_enabled 1
elif [ "$fresh" = 1 ]; then
    # No ECU named: the first start replays the sample without probing a port that is not there.
    set_key comm_enabled 0
fi

sample="$root/QUOR_Files/sample.quorlog"
if [ ! -e "$sample" ]; then
    "$tool" "$root/config/$(basename "$description")" "$sample" >&2
fi
echo "$sample"
