#!/bin/bash
# The first start's filling of a fresh writable root: settings files and the sample description copied,
# the sample log written once and kept on the next run, the chosen port put into the settings while the
# user's other settings stay.
#   first_run_test.sh <repository> <quordesk_sample_log>
set -euo pipefail
repo=$1
tool=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

sample=$(bash "$repo/scripts/first-run.sh" "$root" "$tool")
[ "$sample" = "$root/QUOR_Files/sample.quorlog" ] || fail "sample path $sample"
[ -s "$sample" ] || fail "no sample log"
# The tree carries the k7's own description whole with its firmware's headers: the sample is a drive of
# firmware 1.2.23, over that description; the older sample description is installed beside it.
head -c 512 "$sample" | grep -a -q '^Version=1.2.23' || fail "the sample log is not over the k7's description"
cmp -s "$repo/compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini" "$root/config/quorDesk-k7-1.2.23.ini" ||
    fail "the k7's description not copied"
for f in "$repo"/resources/config/* "$repo"/resources/sample/quorDesk-k7-*.ini; do
    if [ -d "$f" ]; then diff -r -q "$f" "$root/config/$(basename "$f")" >/dev/null; else cmp -s "$f" "$root/config/$(basename "$f")"; fi ||
        fail "$(basename "$f") not copied"
done
# What the windows read on a first start: the preferences, the rules and the output channel database the
# build made from its SQL source.
for f in preferences.xml ConfigCriteria.xml Zelta-ConfigCriteria.xml outputchannels.s3db \
    fw_desc/firmware_1.1.90/global.h fw_desc/firmware_1.2.23/global.h NBafr100.inc; do
    [ -s "$root/config/$f" ] || fail "$f not installed"
done
python3 - "$root/config/outputchannels.s3db" <<'PY' || fail "the output channel database holds no output types"
import sqlite3, sys
db = sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True)
sys.exit(0 if db.execute("SELECT count(*) FROM output_types").fetchone()[0] > 0 else 1)
PY
dashboard=$(printf '[devices/k7]\ngroupFile=groups.db\ndescriptorFile=k7desc.db\nlayoutFile=k7layout.db\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s' \
    'flagFile=k7flags.db' 'colsGaugeFile=k7cols.db' 'diffGaugeFile=k7diff.db' \
    'multigraphDescFile=MultiGraphDesc.db' '[devices/k7/defaultgaugesfiles]' 'r_4_3=gauges-1024x768.db' \
    'r_16_10=gauges-1280x800.db' 'r_16_9=gauges-1366x768.db' '[sessions/params]' 'CELSIUS=1')
# The databases the settings name are there.
for f in k7flags.db k7cols.db k7diff.db; do
    [ -s "$root/config/$f" ] || fail "$f not installed"
done
[ "$(cat "$root/config/v7azu.cfg")" = "$(printf 'comm_enabled=0\n%s' "$dashboard")" ] ||
    fail "a fresh root without a port: link not off or no dashboard: $(cat "$root/config/v7azu.cfg")"
# One gauges file per display shape, each installed, holding the seven gauges of the start-up group, and
# named for a reference size of its entry's ratio (W:H of r_W_H): the positions scale from that width.
python3 - "$root/config" <<'PY' || fail "the display shapes' gauges files do not match their entries"
import configparser, os, re, sqlite3, sys
folder = sys.argv[1]
settings = configparser.ConfigParser(strict=False)
with open(os.path.join(folder, "v7azu.cfg"), encoding="utf-8") as f:
    settings.read_string("[root]\n" + f.read())
entries = list(settings["devices/k7/defaultgaugesfiles"].items())
names = [name for name, _ in entries]
if names != ["r_4_3", "r_16_10", "r_16_9"]:
    sys.exit(f"entries {names}")
for name, value in entries:
    w, h = map(int, re.fullmatch(r"r_([0-9]+)_([0-9]+)", name).groups())
    size = re.fullmatch(r"gauges-([0-9]{2,})x([0-9]{2,})\.db", value)
    if not size or abs(int(size[1]) / int(size[2]) - w / h) > 0.01:
        sys.exit(f"{name}={value}: the reference size is not of the shape")
    db = sqlite3.connect("file:" + os.path.join(folder, value) + "?mode=ro", uri=True)
    rows = db.execute("SELECT x, y, width, height FROM gauges").fetchall()
    if len(rows) != 7 or max(x + width for x, _, width, _ in rows) > int(size[1]) or \
            max(y + height for _, y, _, height in rows) > int(size[2]):
        sys.exit(f"{value}: not seven gauges inside its reference display")
PY

# A second run keeps what is there.
echo "changed by the user" >>"$root/config/GDDesc.xml"
touch -d '2020-01-01' "$sample"
before=$(stat -c %Y.%s "$sample")
bash "$repo/scripts/first-run.sh" "$root" "$tool" >/dev/null
[ "$(stat -c %Y.%s "$sample")" = "$before" ] || fail "sample log written again"
tail -n 1 "$root/config/GDDesc.xml" | grep -q "changed by the user" || fail "user's file replaced"

# The port: set with the link switched on, then changed; the other lines and sections kept.
bash "$repo/scripts/first-run.sh" "$root" "$tool" /dev/ttyUSB0 >/dev/null
[ "$(cat "$root/config/v7azu.cfg")" = "$(printf 'comm_enabled=1\nport=/dev/ttyUSB0\n%s' "$dashboard")" ] ||
    fail "port not set: $(cat "$root/config/v7azu.cfg")"
printf 'x=1\nport=/dev/ttyUSB0\n[devices/k7]\nport=keep\n' >"$root/config/v7azu.cfg"
bash "$repo/scripts/first-run.sh" "$root" "$tool" /dev/ttyACM1 >/dev/null
[ "$(cat "$root/config/v7azu.cfg")" = "$(printf 'x=1\nport=/dev/ttyACM1\ncomm_enabled=1\n[devices/k7]\nport=keep')" ] ||
    fail "port not replaced: $(cat "$root/config/v7azu.cfg")"
# A later run without a port leaves the user's settings alone.
bash "$repo/scripts/first-run.sh" "$root" "$tool" >/dev/null
grep -q '^port=/dev/ttyACM1$' "$root/config/v7azu.cfg" || fail "settings changed without a port"

# A broken tool is reported and leaves no sample behind.
rm "$sample"
if bash "$repo/scripts/first-run.sh" "$root" /bin/false >/dev/null 2>&1; then fail "failing tool not reported"; fi
[ ! -e "$sample" ] || fail "sample left after a failure"
# A tree that carries the k7's own description whole and its firmware's headers starts on it: the sample
# log is written over it. Without the headers the first start stays on the sample's description.
tree=$root/tree
mkdir -p "$tree/scripts" "$tree/resources" "$tree/compiled/k7-1.2.23"
cp "$repo/scripts/first-run.sh" "$tree/scripts/"
cp -r "$repo/resources/config" "$repo/resources/sample" "$tree/resources/"
rm -rf "$tree/resources/sample/fw_desc/firmware_1.2.23"
sed 's/QK7 1.1.90/QK7 1.2.23/' "$repo"/resources/sample/quorDesk-k7-*.ini >"$tree/compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini"
headless=$(bash "$tree/scripts/first-run.sh" "$root/headless" "$tool")
head -c 512 "$headless" | grep -a -q '^Version=1.1.90' || fail "a description without its headers took the first start"
cp -r "$tree/resources/sample/fw_desc/firmware_1.1.90" "$tree/resources/sample/fw_desc/firmware_1.2.23"
k7sample=$(bash "$tree/scripts/first-run.sh" "$root/k7root" "$tool")
cmp -s "$tree/compiled/k7-1.2.23/quorDesk-k7-1.2.23.ini" "$root/k7root/config/quorDesk-k7-1.2.23.ini" ||
    fail "the k7's description not copied"
head -c 512 "$k7sample" | grep -a -q '^Version=1.2.23' || fail "the sample log is not over the k7's description"

echo "first run: ok"
