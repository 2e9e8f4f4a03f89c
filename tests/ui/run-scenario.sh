#!/bin/bash
# run-scenario.sh QXXRUN ZBTEST DIR NAME -- runs the scenario DIR/NAME.ks in
# zbtest on an X server of its own and checks what it did.
#
# zbtest runs with -nostate, in a scratch folder that is also its WDIR and
# QX_LOGDIR (the plot directory SYSPLT is its hidden folder .plot).  A
# scenario whose script prints "ready" may have a driver,
# DIR/NAME.driver (run with bash once "ready" is seen, DISPLAY set): it
# types keys and clicks with xdotool.  Then standard output must equal
# DIR/NAME.expected, the exit status DIR/NAME.status (0 when there is no
# such file), and standard error must be empty (or equal DIR/NAME.stderr,
# for errors reported in windows without a status line, with the scratch
# folder's path written SCRATCH).  Places in error messages (file, line)
# name the scenario's files without the path of DIR, in standard output as
# in standard error, so that neither depends on the checkout.  DIR/NAME.env
# holds NAME=VALUE lines set for zbtest; the driver gets the scratch folder
# (where "out" and the error log are) as its second argument and QX_BIN_DIR
# in its environment.  With a file DIR/NAME.wm, mwm manages the server's
# screen.  A driver must leave no key down in the server (xdotool's "key
# --window W" presses through the test extension while W has the focus and
# sends the release to W as an event once the focus has moved, to a box the
# key opened: the key stays down and repeats into the focused window).
set -u
if [ "${1:-}" != --inner ]; then
    qxxrun=$1; shift
    wm=()
    [ -f "$2/$3.wm" ] && wm=(--wm)
    exec "$qxxrun" "${wm[@]}" -- bash "$0" --inner "$@"
fi
shift
zbtest=$1 dir=$2 name=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
supp=$(dirname "$0")/lsan.supp
export WDIR="$scratch" QX_LOGDIR="$scratch"
# The plot directory, where start-up keeps the current plot instance, apart
# from the scratch folder the scenario lists (a NAME.env may name another).
mkdir -p "$scratch/.plot"
export SYSPLT="$scratch/.plot"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

if [ -f "$dir/$name.env" ]; then
    while IFS= read -r line; do [ -n "$line" ] && export "$line"; done < "$dir/$name.env"
fi
"$zbtest" -nostate "$dir/$name.ks" > out 2> err &
pid=$!
if [ -f "$dir/$name.driver" ]; then
    # Wait for "ready" under a time limit, never a fixed sleep.
    for ((i = 0; i < 300; i++)); do
        grep -qsx ready out && break
        kill -0 $pid 2> /dev/null || break
        sleep 0.1
    done
    if ! grep -qx ready out; then
        echo "$name: no \"ready\" line" >&2
        cat out err >&2
        kill $pid 2> /dev/null
        exit 1
    fi
    QX_BIN_DIR=$(dirname "$zbtest") bash "$dir/$name.driver" "$pid" "$scratch" || { echo "$name: the driver failed" >&2; kill $pid; exit 1; }
    # A key the driver pressed and never released stays down in the server,
    # which repeats it into whatever window has the focus.
    held=$("$(dirname "$zbtest")/x11tool" keys)
fi
wait $pid
status=$?
# The scenario folder's path, as a literal in a sed pattern.
folder=$(cd "$dir" && pwd)/
folder_re=$(printf '%s' "$folder" | sed 's/[][\\.*^$#]/\\&/g')
sed -i "s#$folder_re##g" out
want=0
fail=0
if [ "${held:-none}" != none ]; then
    echo "$name: the driver left keys down in the server (codes $held)" >&2
    fail=1
fi
[ -f "$dir/$name.status" ] && want=$(cat "$dir/$name.status")
if ! diff -u "$dir/$name.expected" out; then
    echo "$name: standard output differs from $name.expected" >&2
    fail=1
fi
if [ "$status" != "$want" ]; then
    echo "$name: exit status $status, expected $want" >&2
    fail=1
fi
if [ -f "$dir/$name.stderr" ]; then
    # The scratch folder's path, which differs from run to run, reads SCRATCH.
    if ! sed "s#$folder_re##g; s#$scratch#SCRATCH#g" err | diff -u "$dir/$name.stderr" -; then
        echo "$name: standard error differs from $name.stderr" >&2
        fail=1
    fi
elif [ -s err ]; then
    echo "$name: standard error is not empty:" >&2
    cat err >&2
    fail=1
fi
exit $fail
