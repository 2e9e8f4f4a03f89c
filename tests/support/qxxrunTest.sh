#!/usr/bin/env bash
# qxxrunTest.sh QXXRUN -- the X test wrapper: a server of its own per run,
# the command's status passed on, the server gone afterwards, mwm on demand.
set -u
run=$1
fail() { echo "FAIL: $*"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The command sees a display it can open; its exit status comes back.
"$run" -- sh -c 'xdpyinfo >/dev/null && exit 7'
[ $? -eq 7 ] || fail "status of the command not passed on"

# Two runs side by side get two displays; each server is gone afterwards.
# Each waits (ten seconds at most) until the other's server is up too.
for n in 1 2; do
    "$run" -- sh -c 'echo "$DISPLAY"; echo "$QXXRUN_SERVER_PID"; touch "$1/up$2"
        for i in $(seq 1000); do [ -e "$1/up$3" ] && break; sleep 0.01; done' \
        sh "$tmp" $n $((3 - n)) > "$tmp/d$n" &
done
wait
[ -e "$tmp/up1" ] && [ -e "$tmp/up2" ] || fail "the two runs did not both start"
d1=$(head -1 "$tmp/d1"); d2=$(head -1 "$tmp/d2")
[ -n "$d1" ] && [ -n "$d2" ] || fail "no DISPLAY given"
[ "$d1" != "$d2" ] || fail "two runs shared display $d1"
# The server's own process is gone (its display number may already serve
# another run).
p1=$(sed -n 2p "$tmp/d1")
[ -n "$p1" ] || fail "no server pid given with $d1"
if kill -0 "$p1" 2>/dev/null; then fail "server $p1 of $d1 still up after its run"; fi

# The server's own lines stay out of the output, also when the display
# numbers it tries first are taken (the one of a run held open here).
"$run" -- sh -c 'touch "$1/held"; for i in $(seq 1000); do [ -e "$1/done" ] && break; sleep 0.01; done' \
    sh "$tmp" &
for i in $(seq 1000); do [ -e "$tmp/held" ] && break; sleep 0.01; done
"$run" -- true > "$tmp/out" 2> "$tmp/err"
touch "$tmp/done"
wait
[ ! -s "$tmp/out" ] && [ ! -s "$tmp/err" ] || fail "the server's own lines shown: $(cat "$tmp/out" "$tmp/err")"

# With --wm, mwm manages the screen before the command starts.
"$run" --wm -- sh -c 'xprop -root _MOTIF_WM_INFO | grep -q "_MOTIF_WM_INFO(" ' \
    || fail "mwm not running under --wm"

# A command that cannot be run.
"$run" -- /nonexistent/command 2>/dev/null
[ $? -eq 127 ] || fail "missing command not reported as 127"
echo "ok"
