#!/bin/bash
# mac_xtool.sh QXXRUN ZBTEST CASE -- macros across two tools: zbtest
# -tool 13 ("A") and zbtest -tool 14 ("B") running mac_xtool.ks on one X
# server of their own, in one frame (VFRAMEID), with a name server of
# their own on a free loopback port (vnsd from zbtest's folder, ended by
# its pid).  The driver presses keys in the tools' windows with xdotool and
# waits for the lines they print (never a fixed sleep); the cases are the
# functions case_* below.  Skipped (status 77) unless this host's name
# resolves into 127.0.0.0/8, where the name server expects its tools.
set -u
if [ "${1:-}" != --inner ]; then
    qxxrun=$1; shift
    exec "$qxxrun" -- bash "$0" --inner "$@"
fi
shift
zbtest=$1 case=$2
here=$(cd "$(dirname "$0")" && pwd)
bin=$(dirname "$zbtest")
addr=$(getent hosts "$(hostname)" | awk '{print $1; exit}')
case $addr in
127.*) ;;
*) echo "skipped: $(hostname) resolves to ${addr:-nothing}, not into 127.0.0.0/8"; exit 77 ;;
esac
scratch=$(mktemp -d)
declare -A pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
    [ -s "$scratch/vnsd.pid" ] && kill "$(cat "$scratch/vnsd.pid")" 2> /dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
cd "$scratch" || exit 1
# A free port outside the range of outgoing connections.
port=$("$here"/../../support/free-port)
export VNSD_DFMLIO=$port VNSD_HOSTNAME=127.0.0.1 VNSD_IDLE_SECS=60 VIPC_TIMEOUT=3
export VNSD_PIDFILE=$scratch/vnsd.pid VNSD_LOG=$scratch/vnsd.log
export WDIR=$scratch QX_LOGDIR=$scratch VFRAMEID=$$ SYSPLT=$scratch/.plot
export PATH=$bin:$PATH
export LSAN_OPTIONS="suppressions=$here/../lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
mkdir -p .plot

fail() {
    echo "$case: $*" >&2
    tail -15 vnsd.log >&2
    for f in A.out B.out D.out A.err B.err D.err log x.vmc; do
        [ -f "$f" ] && { echo "== $f" >&2; cat "$f" >&2; }
    done
    for f in zbtest-*.err; do [ -f "$f" ] && { echo "== $f" >&2; cat "$f" >&2; }; done
    exit 1
}

# wait_for FILE TEXT [COUNT]: up to 30 s until FILE holds COUNT lines
# (default 1) equal to TEXT.
wait_for() {
    local i
    for ((i = 0; i < 300; i++)); do
        [ "$(grep -cxF -- "$2" "$1" 2> /dev/null)" -ge "${3:-1}" ] && return 0
        sleep 0.1
    done
    fail "no line \"$2\" in $1"
}

# wait_gone NAME: until no visible window is titled NAME.
wait_gone() {
    local i
    for ((i = 0; i < 300; i++)); do
        [ -z "$(xdotool search --onlyvisible --name "(^|->)$1\$")" ] && return 0
        sleep 0.1
    done
    fail "window $1 still shown"
}

# shown NAME: the id of a visible window titled NAME, or nothing; within
# 30 s (xdotool's --sync looks only every half second and needs a timeout
# of its own).
shown() {
    local id i
    for ((i = 0; i < 300; i++)); do
        id=$(xdotool search --onlyvisible --name "(^|->)$1\$" 2> /dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
}

window() {
    local id
    id=$(shown "$1")
    [ -n "$id" ] || fail "no window $1"
    echo "$id"
}

# start NAME TID X: the tool, its window moved to X, 0 (no window
# manager: the windows would lie on top of each other).
start() {
    "$zbtest" -nostate -tool "$2" "$here/mac_xtool.ks" >> "$1.out" 2>> "$1.err" &
    pids[$1]=$!
    wait_for "$1.out" ready "$(($(grep -cx ready "$1.out" 2> /dev/null) + 1))"
    xdotool windowmove --sync "$(window "$1")" "$3" 0
}

# stop NAME: the tool is killed (as a tool that crashes).
stop() {
    kill -9 "${pids[$1]}"
    wait "${pids[$1]}" 2> /dev/null
    unset "pids[$1]"
}

# Alert boxes (reports in the windows) lie over the tools' windows: gone.
close_alerts() {
    local a
    for a in $(xdotool search --onlyvisible --name '(^|->)Alert$'); do "$bin/x11tool" delete "$a"; done
    wait_gone Alert
}

# key NAME KEY: KEY pressed with the pointer in the tool's window
# (the server's focus follows the pointer), once no alert box covers it.
key() {
    close_alerts
    xdotool mousemove --window "$(window "$1")" 20 20 key "$2"
}

# state NAME: the macro state the tool prints, e.g. "recording FALSE
# replaying FALSE", after a key "s".
state() {
    local n i
    n=$(grep -c "^$1 state " "$1.out")
    key "$1" s
    for ((i = 0; i < 300; i++)); do
        [ "$(grep -c "^$1 state " "$1.out")" -gt "$n" ] && break
        sleep 0.1
    done
    grep "^$1 state " "$1.out" | tail -1 | cut -d' ' -f3-
}

# record NAME [KEY]: the tool starts recording (key "r", or "u" for the
# relative mode) and the note that it started is closed.
record() {
    local n
    n=$(grep -cx "$1 state recording TRUE replaying FALSE" "$1.out")
    key "$1" "${2:-r}"
    wait_for "$1.out" "$1 state recording TRUE replaying FALSE" $((n + 1))
    close_note
}

# The note that a recording started comes in an alert box: closed.
close_note() {
    local a
    a=$(shown Alert)
    [ -n "$a" ] || fail "no note"
    "$bin/x11tool" delete "$a"
    wait_gone Alert
}

# errors NAME NUMBER: how many reports of that number the tool's error
# log holds (one log per process, named by its pid).
errors() {
    cat "zbtest-${pids[$1]}.err" 2> /dev/null | grep -c " $2:"
}

idle="recording FALSE replaying FALSE"
line_a='vcMac.pa ("zbtest:A", "key", 0, 0, '"'"'\^@'"'"', "key", vcMac.Win);'
line_b='vcMac.pa ("14:zbtest:B", "key", 0, 0, '"'"'\^@'"'"', "key", "B");'

# A records, B starts later and joins (52); keys in A, B, B, A; the file
# holds B's lines in one block.  Then A replays it with B up: every
# command runs in file order across both, and both end idle.
case_record_replay() {
    start A 13 0
    record A
    start B 14 400
    [ "$(state B)" = "recording TRUE replaying FALSE" ] || fail "B did not join the recording"
    key A k; wait_for log "A key 1"
    key B k; wait_for log "B key 1"
    key B k; wait_for log "B key 2"
    key A k; wait_for log "A key 2"
    key A c; wait_for A.out "A closed"
    printf '%s\n' "vcMac.SetVersion (5.2);" "$line_a" "vcMac.StartCrossProcess ();" "$line_b" \
        "$line_b" "vcMac.EndCrossProcess ();" "$line_a" > want
    diff -u want x.vmc >&2 || fail "the recorded file differs"
    [ "$(state B)" = "$idle" ] || fail "B still records after the master closed"
    key A p
    wait_for A.out "A replayed"
    printf '%s\n' "A key 1" "B key 1" "B key 2" "A key 2" "A key 3" "B key 3" "B key 4" "A key 4" > want
    diff -u want log >&2 || fail "the replay ran out of order"
    [ "$(state A)" = "$idle" ] || fail "A not idle"
    [ "$(state B)" = "$idle" ] || fail "B not idle"
}

# A replays a statement of B while B is down: "Macro Hold" names tool 14;
# starting B goes on without a click.  Again with B down, "Resume" opens
# it again while B is still down, and "Cancel" stops
# the replay (1081) and leaves A idle.
case_hold() {
    printf '%s\n' "vcMac.SetVersion (5.2);" "$line_b" "$line_a" > x.vmc
    start A 13 0
    key A p
    hold=$(window "Macro Hold")
    xdotool windowmove --sync "$hold" 0 300
    key A t
    wait_for A.out "A hold The macro waits for tool 14, which is not running."
    [ "$(state A)" = "recording FALSE replaying TRUE" ] || fail "A is not waiting"
    start B 14 400
    wait_for A.out "A replayed"
    wait_gone "Macro Hold"
    printf '%s\n' "B key 1" "A key 1" > want
    diff -u want log >&2 || fail "the replay did not go on when B started"
    stop B
    key A p
    hold=$(window "Macro Hold")
    xdotool windowmove --sync "$hold" 0 300
    xdotool mousemove --window "$hold" 5 5 key Return
    for ((k = 0; k < 300; k++)); do
        again=$(xdotool search --onlyvisible --name '(^|->)Macro Hold$' | head -1)
        [ -n "$again" ] && [ "$again" != "$hold" ] && break
        sleep 0.1
    done
    [ -n "$again" ] && [ "$again" != "$hold" ] || fail "Resume did not open the pop-up again"
    hold=$again
    xdotool windowmove --sync "$hold" 0 300
    xdotool mousemove --window "$hold" 5 5 key Right Return
    wait_gone "Macro Hold"
    wait_for A.out "A replayed" 2
    [ "$(state A)" = "$idle" ] || fail "A not idle after Cancel"
    [ "$(errors A 1081)" = 1 ] || fail "no 1081 after Cancel"
    [ "$(wc -l < log)" = 2 ] || fail "a statement ran after Cancel"
}

# A statement for B naming a region B does not have: A stops (1076); a
# statement that B is running when it ends: A stops (1076).  Then A records with B as its slave and is killed: B stops (1509).
case_failures() {
    printf '%s\n' "vcMac.SetVersion (5.2);" "${line_b/zbtest:B/zbtest:nowhere}" "$line_a" > x.vmc
    start A 13 0
    start B 14 400
    key A p
    wait_for A.out "A replayed"
    [ "$(errors A 1076)" = 1 ] || fail "A did not report 1076"
    [ ! -f log ] || fail "a statement ran after the failure"
    [ "$(state A)" = "$idle" ] || fail "A not idle"
    [ "$(state B)" = "$idle" ] || fail "B not idle"
    printf '%s\n' "vcMac.SetVersion (5.2);" "${line_b/\"key\"/\"hang\"}" "$line_a" > x.vmc
    key A p
    wait_for log "B hang"
    stop B
    wait_for A.out "A replayed" 2
    [ "$(errors A 1076)" = 2 ] || fail "A did not report 1076 when B ended"
    [ "$(state A)" = "$idle" ] || fail "A not idle after B ended"
    start B 14 400
    record A
    [ "$(state B)" = "recording TRUE replaying FALSE" ] || fail "B did not become a slave"
    stop A
    for ((i = 0; i < 300; i++)); do [ "$(errors B 1509)" = 1 ] && break; sleep 0.1; done
    [ "$(errors B 1509)" = 1 ] || fail "B did not report 1509"
    [ "$(state B)" = "$idle" ] || fail "B still records"
}

# Relative mode: B's first line is refused (43): A reports 1087 and
# resets, B stops recording.
case_relative() {
    start A 13 0
    start B 14 400
    record A u
    [ "$(state B)" = "recording TRUE replaying FALSE" ] || fail "B did not become a slave"
    key B k
    for ((i = 0; i < 300; i++)); do [ "$(errors A 1087)" = 1 ] && break; sleep 0.1; done
    [ "$(errors A 1087)" = 1 ] || fail "A did not report 1087"
    [ "$(state A)" = "$idle" ] || fail "A still records"
    [ "$(state B)" = "$idle" ] || fail "B still records"
    [ "$(grep -c '14:' x.vmc)" = 0 ] || fail "B's line was written"
}

# One tool: the subprocess a statement starts under vcMac.SubprocessHold
# holds the next statement until it has ended.
case_subprocess() {
    printf '%s\n' "vcMac.SetVersion (5.2);" \
        'vcMac.SubprocessHold (vcSys.Command ("sleep 0.5; echo done >> log", nil, nil, nil, nil), 0);' \
        "$line_a" > hold.vmc
    start A 13 0
    key A h
    wait_for A.out "A replayed"
    printf '%s\n' done "A key 1" > want
    diff -u want log >&2 || fail "the next statement did not wait for the subprocess"
    [ "$(state A)" = "$idle" ] || fail "A not idle"
}

# drive CMD: one command to the ipcdrive tool "D"; its lines go to D.out.
drive() {
    echo "$1" >&3
}

# Malformed messages from another tool (ipcdrive): a 40 that is no
# integer is ignored (1075); a 41 that is not one whole statement ending in
# a newline is answered 43 and ends the recording (1075); a 45 that does
# not run is answered 47, one that runs 46.
case_malformed() {
    start A 13 0
    mkfifo d.in
    "$bin/ipcdrive" < d.in > D.out 2> D.err &
    pids[D]=$!
    exec 3> d.in
    drive "tool Vipctst d"
    for ((k = 0; k < 300; k++)); do grep -q '^tool ready port' D.out && break; sleep 0.1; done
    grep -q '^tool ready port' D.out || fail "ipcdrive is no tool"
    record A
    drive 'send "Macro Master Recorder" MULTI 1 *'
    wait_for D.out sent
    for ((k = 0; k < 300; k++)); do [ "$(errors A 1075)" = 1 ] && break; sleep 0.1; done
    [ "$(errors A 1075)" = 1 ] || fail "a 40 with a text taken"
    [ "$(state A)" = "recording TRUE replaying FALSE" ] || fail "A stopped recording on a bad 40"
    local n
    n=$(grep -c '^recv "Macro Master Recorder"' D.out)
    local i=0 line
    for line in "x (" "x ();" "x (); y ();\n" "(\n"; do
        [ $i = 0 ] || record A
        drive "call \"Macro Record Line to File\" DIRECT \"$line\" TstServ"
        i=$((i + 1))
        wait_for D.out "call returned" "$i"
        [ "$(grep -c '^reply "Macro Record Nack"' D.out)" = "$i" ] || fail "\"$line\" not refused"
        [ "$(state A)" = "$idle" ] || fail "A still records after \"$line\""
    done
    [ "$(errors A 1075)" = $((i + 1)) ] || fail "not every refusal reported"
    record A
    drive 'call "Macro Record Line to File" DIRECT "x := 1;\n" TstServ'
    wait_for D.out "call returned" $((i + 1))
    [ "$(grep -c '^reply "Macro Record Ack"' D.out)" = 1 ] || fail "a whole line refused"
    key A c
    wait_for A.out "A closed"
    printf '%s\n' "vcMac.SetVersion (5.2);" "vcMac.StartCrossProcess ();" "x := 1;" \
        "vcMac.EndCrossProcess ();" > want
    diff -u want x.vmc >&2 || fail "the accepted line was not written in a block"
    drive 'call "Macro Cmd Execute" DIRECT "vcMac.pa (" TstServ'
    drive 'call "Macro Cmd Execute" DIRECT "x := 2;" TstServ'
    wait_for D.out "call returned" $((i + 3))
    grep '^reply "Macro Cmd' D.out > got
    printf '%s\n' 'reply "Macro Cmd Exec Nack" data=' 'reply "Macro Cmd Exec Ack" data=' > want
    diff -u want got >&2 || fail "45 answered wrongly"
    [ "$(state A)" = "$idle" ] || fail "A not idle after the statements"
    [ "$n" = 0 ] || fail "ipcdrive took a 40"
    exec 3>&-
}

"case_$case"
for name in "${!pids[@]}"; do
    [ -s "$name.err" ] && fail "standard error of $name is not empty"
done
exit 0
