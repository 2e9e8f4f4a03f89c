#!/usr/bin/env bash
# run_ipc_ks.sh IPCDRIVE SCRIPT -- runs an inter-tool script test (see
# run_ks_test.sh) with a name server of its own: a free loopback port, a
# temporary directory for its pid file and log, vnsd found beside ipcdrive.
# The name server is ended by its pid afterwards.  Reported errors go to
# standard output (so the expected output shows them), the error log into
# the temporary directory; standard input is empty, so that the driver ends
# once the script is loaded and the loop has nothing more to serve.
set -u
drive=$1
script=$2
source "$(dirname "$0")/ipc_env.sh"
bash "$(dirname "$0")/../run_ks_test.sh" "$drive" "$script" "" +err.stdout < /dev/null
status=$?
[ -s "$dir/vnsd.pid" ] && kill "$(cat "$dir/vnsd.pid")" 2>/dev/null
rm -rf "$dir"
exit $status
