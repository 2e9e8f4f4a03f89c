#!/usr/bin/env bash
# doc_record.sh SRC BIN -- the README's way of recording an installation in
# the installer's window, and its replay, as a user follows them: the
# README's recording script is put in the folder the installer starts in
# as "brastile.ks" (after the window tests' probe, which tells where the
# rows and entry lines are), a package is picked and the two directories
# typed on a private X server, Install pressed, then a file "stop" ends
# the recording (the script renames it "stopped"); "qxinstall install.vmc cdrom" must then install the same
# files again with no input.
set -uo pipefail
src=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
sample=$(dirname "$bin")/samples/distribution
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0

scratch=$(mktemp -d "${TMPDIR:-/tmp}/doc_record.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd=$scratch/cdrom
mkdir -p "$cd"
cp "$sample"/*.zbicf "$sample"/*.zbiff "$cd/"
cp "$sample/tape1.tar" "$cd/tape1.tar"
cp "$sample/tape2.tar" "$cd/TAPE2.TAR;1"

# The README's block, from its first line to the fence.
script=$(awk '/^```ks manual$/ { getline; if ($0 ~ /^\/\/ brastile.ks: records the session/) { on = 1 } }
              on && /^```$/ { exit }
              on { print }' "$src/README.md")
if [ -z "$script" ]; then
    echo "doc_record: README.md shows no recording script" >&2
    exit 1
fi
{
    sed '/^\/\/ Macro recording for the tests/,$d' "$src/tests/e2e/window/probe.ks"
    printf '%s\n' "$script"
} > "$cd/brastile.ks"

cat > "$scratch/record.sh" <<SCRIPT
. "$src/tests/e2e/window/drive.sh"
cd "$cd"
"$bin/qxinstall" cdrom > "$scratch/record.txt" 2>&1 &
p=\$!
wait_for test -s cells.txt || exit 1
# The note that recording started comes in an alert box.
wait_for window Alert || exit 1
xdotool key --window "\$(window Alert)" Return
wait_for sh -c '! xdotool search --onlyvisible --name "(^|->)Alert\$" | grep -q .' || exit 1
click qxinstall 'Core tools' || exit 1
type_into qxinstall root "$scratch/installed" || exit 1
type_into qxinstall cdrom "$cd" || exit 1
wait_for cell qxinstall 'Core tools' set || exit 1
click qxinstall install || exit 1
wait_for has_line "$scratch/record.txt" 'Installation Completed Successfully' || exit 1
: > stop
wait_for test -f stopped || exit 1
kill \$p
wait \$p
exit 0
SCRIPT
if ! "$bin/qxxrun" --wm --timeout 150 -- sh "$scratch/record.sh" 2> "$scratch/driver.txt"; then
    echo "doc_record: the recording did not finish" >&2
    cat "$scratch/driver.txt" "$scratch/record.txt" >&2
    exit 1
fi
macro=$cd/install.vmc
fail=0
check() {   # check TEXT: the macro holds the line
    grep -qxF -- "$1" "$macro" || { echo "doc_record: install.vmc lacks: $1" >&2; fail=1; }
}
[ "$(head -1 "$macro")" = "vcMac.SetVersion (5.2);" ] || { echo "doc_record: no version line" >&2; fail=1; }
check 'vcMac.ua ("vcPicklist:picklist", "_set", "0 0", '"'"'\leftdown'"'"', "", vcMac.Win);'
grep -q '^vcMac.pa ("qxinstall:qxinstall", "install", ' "$macro" \
    || { echo "doc_record: Install is not recorded" >&2; fail=1; }
if ((fail)); then
    cat "$macro" >&2
    exit 1
fi

# The replay, without the recording script, on a fresh server.
expected=$(cd "$scratch/installed" && find . | sort)
rm -rf "$scratch/installed" "$cd/install.log" "$cd/brastile.ks" "$cd/52" "$cd/stopped"
cat > "$scratch/replay.sh" <<SCRIPT
. "$src/tests/e2e/window/drive.sh"
cd "$cd"
"$bin/qxinstall" install.vmc cdrom > "$scratch/replay.txt" 2>&1 &
p=\$!
wait_for has_line "$scratch/replay.txt" 'Installation Completed Successfully' || exit 1
kill \$p
wait \$p
exit 0
SCRIPT
if ! "$bin/qxxrun" --wm --timeout 150 -- sh "$scratch/replay.sh" 2> "$scratch/driver.txt"; then
    echo "doc_record: the replay did not install" >&2
    cat "$scratch/driver.txt" "$scratch/replay.txt" >&2
    exit 1
fi
replayed=$(cd "$scratch/installed" && find . | sort)
if [ "$replayed" != "$expected" ]; then
    echo "doc_record: the replay installed other files" >&2
    diff <(echo "$expected") <(echo "$replayed") >&2
    exit 1
fi
echo "doc_record: recorded $(wc -l < "$macro") lines, replayed them into the same tree"
