#!/usr/bin/env bash
# run_deep_test.sh KSRUN [part:K/3] [OPTION...] -- deeply nested programs
# through ksrun: what the evaluator can run parses and runs, straight from
# the source and through a state file written and read back; deeper
# programs end with the evaluator's "too deep" error (4321), never with a
# crash.  The options (for example +kestrel.flat_eval) go to every run.
# "part:K/3" makes only the K-th of three parts of the checks, of about
# the same cost: the million-level list; the other programs from the
# source; the state files.  Apart, each stays far inside the time limit
# of a test on a busy machine.
#
# The programs are made here: a sum 1 + 1 + ... + 1 nests its additions
# one level per term, and list(list(...)) one level per call.
set -u
ksrun=$1
shift
part=0
if [[ ${1:-} =~ ^part:([1-3])/3$ ]]; then
    part=${BASH_REMATCH[1]}
    shift
fi
options=("$@")
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export QX_LOGDIR=$dir
failed=0

repeat() {   # repeat TEXT COUNT
    yes "$1" | head -n "$2" | tr -d '\n'
}
sum() {      # sum NAME TERMS
    { printf 'print('; repeat '1 + ' $(($2 - 1)); printf '1);\n'; } > "$dir/$1.ks"
}
nest() {     # nest NAME LEVELS
    { printf 'print('; repeat 'list(' "$2"; printf '1'; repeat ')' "$2"; printf ');\n'; } > "$dir/$1.ks"
}

# expect NAME STATUS OUTPUT MESSAGES [KSRUN ARGUMENT...]: runs NAME.ks; the
# status and standard output must match, standard error must name every
# message number of MESSAGES and show no sanitizer report.
expect() {
    local name=$1 status=$2 output=$3 messages=$4
    shift 4
    "$ksrun" "${options[@]}" "$@" "$dir/$name.ks" > "$dir/out" 2> "$dir/err"
    local got=$?
    local ok=1
    [ "$got" -eq "$status" ] || { echo "$name: exit status $got, wanted $status"; ok=0; }
    [ "$(cat "$dir/out")" = "$output" ] || { echo "$name: output:"; head -c 300 "$dir/out"; echo; ok=0; }
    for m in $messages; do
        grep -q "Error $m:" "$dir/err" || { echo "$name: no message $m"; ok=0; }
    done
    if grep -q "Sanitizer\|runtime error" "$dir/err"; then
        echo "$name: sanitizer report"
        ok=0
    fi
    if [ "$ok" -eq 0 ]; then
        head -c 2000 "$dir/err"
        failed=1
    fi
}

# A list printed at the usual depth of 20: "`(", 18 more levels, the cut.
cut="\`($(repeat '(' 18)...$(repeat ')' 19)"

# A recursion whose procedure leaves through "return", a million calls deep.
printf 'function down(n) { if (n < 1) return 0; return 1 + down(n - 1); }\nprint(down(1000000));\n' > "$dir/return1000000.ks"

# inPart K: whether this run makes part K (every part when none was asked).
inPart() {
    [ "$part" -eq 0 ] || [ "$part" -eq "$1" ]
}

sum sum16385 16385
nest list16384 16384
sum sum65537 65537

if inPart 1; then
    nest list1000000 1000000
    expect list1000000 1 "" 4321 -nostate
fi

if inPart 2; then
    expect sum16385 0 16385 "" -nostate
    expect list16384 0 "$cut" "" -nostate
    expect sum65537 1 "" 4321 -nostate
    expect return1000000 1 "" 4321 -nostate
fi

# Written to the state file, then read back: the source is replaced by
# another, older one, which the state file hides.
if inPart 3; then
    expect sum16385 0 16385 "" -writestate
    expect list16384 0 "$cut" "" -writestate
    for name in sum16385 list16384; do
        echo 'print("source");' > "$dir/$name.ks"
        touch -d '2000-01-01' "$dir/$name.ks"
    done
    expect sum16385 0 16385 ""
    expect list16384 0 "$cut" ""
    # Too many objects for a state file (5602): the code still runs, and
    # ends with 4321.
    expect sum65537 1 "" "5602 4321" -writestate
fi

exit $failed
