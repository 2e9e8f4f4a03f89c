#!/usr/bin/env bash
# run_ks_test.sh KSRUN SCRIPT [VARIANT [OPTION...]] -- runs a Kestrelang test
# script through ksrun and compares its standard output with the script's
# .out file.
#
# With a .fail file beside the script (holding a message number), the run
# must end with status 1 and name that number on standard error; without
# one it must end with status 0.  A .with file names scripts, relative to
# the script's folder, that are loaded before it in the same run.
#
# Places in the output (file, line) name files of the script's folder
# without the folder's path.
#
# A variant (for example "flat", the frame-stack evaluator) passes its
# options to ksrun before the scripts; a NAME.VARIANT.out or
# NAME.VARIANT.fail file beside the script then takes the place of the
# plain one.  Such files show only the differences listed in
# VARIANT_differences.txt.
set -u
ksrun=$1
script=$2
variant=${3:-}
shift $(($# < 3 ? $# : 3))
dir=$(dirname "$script")
base=${script%.ks}
expected=$base.out
failfile=$base.fail
if [ -n "$variant" ]; then
    [ -f "$base.$variant.out" ] && expected=$base.$variant.out
    [ -f "$base.$variant.fail" ] && failfile=$base.$variant.fail
fi
args=("$@")
if [ -f "$base.with" ]; then
    while read -r f; do
        [ -n "$f" ] && args+=("$dir/$f")
    done < "$base.with"
fi
# A sanitizer report ends the run with a status of its own, so that it can
# never pass for the expected failure (status 1) of a script.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=99
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=99
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=99
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
# -nostate: the scripts run as parsed, leaving no state files beside them.
"$ksrun" -nostate "${args[@]}" "$script" > "$out" 2> "$err"
status=$?
# Errors a script prints name their place with the path of its folder,
# which depends on the checkout: the .out files name the file alone.
folder=$(cd "$dir" && pwd)/
sed -i "s|$folder||g" "$out"
ok=1
diff -u "$expected" "$out" || ok=0
if [ -f "$failfile" ]; then
    want=$(tr -d ' \n' < "$failfile")
    if [ "$status" -ne 1 ]; then
        echo "exit status $status, wanted 1"
        ok=0
    fi
    if ! grep -qw "$want" "$err"; then
        echo "standard error does not name message $want:"
        cat "$err"
        ok=0
    fi
elif [ "$status" -ne 0 ]; then
    echo "exit status $status:"
    cat "$err"
    ok=0
fi
[ "$ok" -eq 1 ]
