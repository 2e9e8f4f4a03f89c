#!/usr/bin/env bash
# demo.sh ROOT [--xvfb] -- lays the sample distribution out as a CD-ROM
# directory in a scratch folder and runs the installer on it: in a window
# when a display opens, else in this terminal.  With --xvfb it installs the
# sample in the window on a private X server, driven by xdotool, and
# leaves screenshots before and after Install in the scratch folder.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
mode=${2:-}
# The demo's own build (the target qxdemo, which ./run demo makes).
build=$root/build-demo
sample=$build/samples/distribution
installer=$build/bin/qxinstall
[ -x "$installer" ] && [ -d "$sample" ] || { echo "demo: build first (./run demo)" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qxinstall-demo.XXXXXX")
cdrom=$scratch/cdrom
mkdir -p "$cdrom"
# The CD-ROM holds the configuration and command files of both volumes and
# their archives, the second one named as ISO 9660 discs show it.
cp "$sample"/*.zbicf "$sample"/*.zbiff "$cdrom/"
cp "$sample/tape1.tar" "$cdrom/tape1.tar"
cp "$sample/tape2.tar" "$cdrom/TAPE2.TAR;1"

if [ "$mode" = "--xvfb" ]; then
    # The probe (loaded as "brastile.ks" from the start directory) tells
    # the driver where the rows, entry lines and buttons are.
    cp "$root/tests/e2e/window/probe.ks" "$cdrom/brastile.ks"
    # Its state file written beforehand, as the build writes those of the
    # framework's own scripts, so that the run announces none.  (Outside
    # the framework the probe cannot run: only the file is wanted.)
    (cd "$cdrom" && "$build/bin/ksrun" -writestate brastile.ks > /dev/null 2>&1 || true)
    cat > "$scratch/drive.sh" <<SCRIPT
. "$root/tests/e2e/window/drive.sh"
cd "$cdrom"
"$installer" cdrom > "$scratch/output.txt" 2>&1 &
p=\$!
wait_for test -s cells.txt || exit 1
click qxinstall 'Core tools' || exit 1
click qxinstall 'User guide' || exit 1
click qxinstall 'Extras...' || exit 1
click Extras 'Stroke fonts' || exit 1
type_into qxinstall root "$scratch/installed" || exit 1
type_into qxinstall cdrom "$cdrom" || exit 1
wait_for cell Extras 'Stroke fonts' set || exit 1
sleep 0.5
shot "$scratch/before-install.png"
click qxinstall install || exit 1
wait_for has_line "$scratch/output.txt" 'Installation Completed Successfully' || exit 1
sleep 0.5
shot "$scratch/after-install.png"
kill \$p
wait \$p || true
SCRIPT
    echo "Installing the sample in the window on a private X server..."
    if ! "$build/bin/qxxrun" --wm --timeout 120 -- sh "$scratch/drive.sh" 2> "$scratch/driver.txt"; then
        echo "demo: the installation in the window did not finish; see $scratch/driver.txt" \
             "and $scratch/output.txt" >&2
        exit 1
    fi
    rm -rf "$cdrom/brastile.ks" "$cdrom/cells.txt" "$cdrom/transcript.txt" "$cdrom/52"
    echo "Installed files:"
    (cd "$scratch/installed" && find . -mindepth 1 | sort | sed 's/^/    /')
    echo "Screenshots: $scratch/before-install.png, $scratch/after-install.png"
    echo "The log is $cdrom/install.log; the scratch folder $scratch can be removed."
    exit 0
fi

window=0
if [ -n "${DISPLAY:-}" ] && command -v xdpyinfo > /dev/null && xdpyinfo > /dev/null 2>&1; then
    window=1
fi

if [ "$window" = 1 ]; then
    cat <<TEXT
The sample distribution is laid out as a CD-ROM in
    $cdrom
The installer opens its window.  Click the packages to pick ("Extras..."
opens a window of its own), type the installation directory (it is
created), for example
    $scratch/installed
and the CD-ROM directory
    $cdrom
then press Install.  The transcript shows the installation; Quit ends.
The entry lines come filled in: to replace a line's text, click in it
(a click places the cursor), press End, then Ctrl-U, which empties the
line; type the new text and press Return.

Press Return to start.
TEXT
    noxui=()
else
    cat <<TEXT
No X display opens here, so the installer runs in this terminal
(\`./run demo --xvfb\` installs the sample in its window on a private X
server instead).

The sample distribution is laid out as a CD-ROM in
    $cdrom
The installer starts there.  Answer its questions with:
    Directory:        $scratch/installed     (the installation directory; it is created)
    CDROM directory:  $cdrom
then pick packages with the arrow keys (or j/k) and the space bar, press
Return on each menu, and type y to install.

Press Return to start.
TEXT
    noxui=(-noxui)
fi
read -r _ || true

cd "$cdrom"
status=0
"$installer" cdrom "${noxui[@]}" || status=$?
echo
echo "qxinstall ended with status $status."
if [ -d "$scratch/installed" ]; then
    echo "Installed files:"
    (cd "$scratch/installed" && find . -mindepth 1 | sort | sed 's/^/    /')
fi
echo "The log is $cdrom/install.log; the scratch folder $scratch can be removed."
exit "$status"
