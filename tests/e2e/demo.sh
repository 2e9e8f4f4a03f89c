#!/usr/bin/env bash
# demo.sh ROOT -- lays the sample distribution out as a CD-ROM directory in
# a scratch folder and runs the installer on it in this terminal.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
sample=$root/build/samples/distribution
installer=$root/build/bin/qxinstall
[ -x "$installer" ] && [ -d "$sample" ] || { echo "demo: build first (./run build)" >&2; exit 1; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qxinstall-demo.XXXXXX")
cdrom=$scratch/cdrom
mkdir -p "$cdrom"
# The CD-ROM holds the configuration and command files of both volumes and
# their archives, the second one named as ISO 9660 discs show it.
cp "$sample"/*.zbicf "$sample"/*.zbiff "$cdrom/"
cp "$sample/tape1.tar" "$cdrom/tape1.tar"
cp "$sample/tape2.tar" "$cdrom/TAPE2.TAR;1"

cat <<TEXT
The sample distribution is laid out as a CD-ROM in
    $cdrom
The installer starts there.  Answer its questions with:
    Directory:        $scratch/installed     (the installation directory; it is created)
    CDROM directory:  $cdrom
then pick packages with the arrow keys (or j/k) and the space bar, press
Return on each menu, and type y to install.

Press Return to start.
TEXT
read -r _ || true

cd "$cdrom"
status=0
"$installer" cdrom -noxui || status=$?
echo
echo "qxinstall ended with status $status."
if [ -d "$scratch/installed" ]; then
    echo "Installed files:"
    (cd "$scratch/installed" && find . -mindepth 1 | sort | sed 's/^/    /')
fi
echo "The log is $cdrom/install.log; the scratch folder $scratch can be removed."
