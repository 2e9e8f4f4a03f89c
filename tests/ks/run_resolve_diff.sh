#!/usr/bin/env bash
# run_resolve_diff.sh KSRUN [VARIANTS [SEED [damaged | part:K/N]]] -- runs
# the script tests (unless "damaged" asks for the copies only; "part:K/N"
# runs the K-th of N equal shares of them), and VARIANTS randomly damaged
# copies of them (default 0), through ksrun with and without
# QX_KS_NO_RESOLVE=1, which turns off the remembered lookups and the direct
# native calls.
#
# A script test with a .fail file runs twice, once in each mode: both runs
# must end with the same status, standard output and standard error (the
# text and place of the message included).  A script test without one
# runs only with QX_KS_NO_RESOLVE=1 and must give what its ks test asks of
# the other mode: status 0 and its .out file.
#
# A damaged copy runs in both modes, which must agree in status, standard
# output and standard error.  The damage is one of: a character deleted or
# replaced by one that matters to the grammar, the text cut short, a line
# doubled or removed, a number replaced by another value, or a name
# replaced by another name of the script.  The last three mostly leave
# the grammar intact, so that the copy runs and goes wrong while running
# (unbound names, wrong procedures or argument counts, values of the wrong
# type, loops that never end).  A copy that runs past its time limit is
# counted and left out (its second run is not made); the copies are the
# same for a given SEED.
set -u
# Offsets of the damage are counted in bytes, by grep and by the shell.
export LC_ALL=C
ksrun=$1
variants=${2:-0}
seed=${3:-1}
only=${4:-}
dir=$(cd "$(dirname "$0")" && pwd)
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=99
export UBSAN_OPTIONS=${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=99
export LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}exitcode=99
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mapfile -t waiting < <(grep -E '^[A-Za-z0-9_]+$' "$dir/waiting.txt")
scripts=()
for s in "$dir"/*.ks; do
    name=$(basename "$s" .ks)
    skip=0
    for w in "${waiting[@]}"; do [ "$w" = "$name" ] && skip=1; done
    [ "$skip" -eq 0 ] && scripts+=("$s")
done

failures=0
compared=0
endless=0
unparsed=0   # damaged copies that agreed in failing to parse

# withArgs ORIG: the scripts the .with file of ORIG names, into args.
withArgs() {
    local orig=$1
    args=()
    if [ -f "${orig%.ks}.with" ]; then
        while read -r f; do
            [ -n "$f" ] && args+=("$(dirname "$orig")/$f")
        done < "${orig%.ks}.with"
    fi
}

# run MODE SCRIPT LIMIT: one run, into $work/MODE.out and .err (names of
# temporary files, which differ from run to run, made alike); the status,
# 124 for a run past its limit.  The limit is of processor time, so that a
# busy machine does not turn slow copies into endless ones; a run waiting
# on something is stopped after twelve times as long on the clock.
run() {
    local mode=$1 script=$2 limit=$3 status resolve=
    [ "$mode" = off ] && resolve=1
    (
        ulimit -t "$limit"
        QX_KS_NO_RESOLVE=$resolve exec timeout $((limit * 12)) "$ksrun" -nostate "${args[@]}" "$script"
    ) > "$work/$mode.out" 2> "$work/$mode.err"
    status=$?
    # SIGXCPU at the soft limit, SIGKILL at the hard one.
    case $status in 152 | 137) status=124 ;; esac
    sed -i -E 's#/tmp/[A-Za-z0-9_.]+#/tmp/TEMP#g' "$work/$mode.out" "$work/$mode.err"
    return $status
}

# runs SCRIPT LIMIT [ORIG]: both runs of a script; 0 when they agree, 1
# when not, 2 when the first ran past the limit (the second is not made)
# or the second did.
runs() {
    local script=$1 limit=$2 orig=${3:-$1} on off
    withArgs "$orig"
    run on "$script" "$limit"
    on=$?
    [ "$on" -eq 124 ] && return 2
    run off "$script" "$limit"
    off=$?
    [ "$off" -eq 124 ] && return 2
    if [ "$on" -ne "$off" ] || ! cmp -s "$work/on.out" "$work/off.out" || ! cmp -s "$work/on.err" "$work/off.err"; then
        echo "differs: $orig ($script): status $on against $off"
        diff "$work/on.out" "$work/off.out" | head -20
        diff "$work/on.err" "$work/off.err" | head -20
        return 1
    fi
    return 0
}

# expected SCRIPT: the run without the remembered lookups against the
# script's .out file, with status 0; 0 when it matches.
expected() {
    local script=$1 status
    withArgs "$script"
    run off "$script" 120
    status=$?
    if [ "$status" -ne 0 ] || ! diff -u "${script%.ks}.out" "$work/off.out" > "$work/diff"; then
        echo "differs: $script without the remembered lookups: status $status"
        head -20 "$work/diff"
        head -5 "$work/off.err"
        return 1
    fi
    return 0
}

# A share of the script tests: every N-th one from the K-th.
part=1 parts=1
if [[ $only =~ ^part:([0-9]+)/([0-9]+)$ ]]; then
    part=${BASH_REMATCH[1]} parts=${BASH_REMATCH[2]}
fi
i=0
for s in "${scripts[@]}"; do
    [ "$only" = damaged ] && break
    i=$((i + 1))
    [ $(((i - 1) % parts)) -eq $((part - 1)) ] || continue
    if [ -f "${s%.ks}.fail" ]; then
        runs "$s" 120
    else
        expected "$s"
    fi
    case $? in
    0) compared=$((compared + 1)) ;;
    1) failures=$((failures + 1)) ;;
    2) echo "ran past its limit: $s"; failures=$((failures + 1)) ;;
    esac
done

# The damage: one random change of the text.
marks=('(' ')' '{' '}' ';' '"' '=' '+' ',' '0' 'a' '[' ']' '.')
values=('0' '-1' '1e6' '0.5' '"x"' 'nil' 'TRUE' '`sym')
RANDOM=$seed
for ((v = 0; v < variants; v++)); do
    s=${scripts[$((RANDOM % ${#scripts[@]}))]}
    text=$(cat "$s")
    n=${#text}
    [ "$n" -eq 0 ] && continue
    at=$(((RANDOM * 32768 + RANDOM) % n))
    kind=$((RANDOM % 10))
    if [ "$kind" -ge 6 ]; then
        # A number (kinds 6 and 7) or a name (8 and 9) at a random place of
        # its kind; names are replaced by names of the same script.
        if [ "$kind" -le 7 ]; then
            mapfile -t found < <(grep -ob -E '\b[0-9]+(\.[0-9]+)?\b' <<< "$text")
        else
            mapfile -t found < <(grep -ob -E '\b[A-Za-z_][A-Za-z0-9_]*\b' <<< "$text")
        fi
        if [ "${#found[@]}" -eq 0 ]; then
            kind=0
        else
            pick=${found[$((RANDOM % ${#found[@]}))]}
            at=${pick%%:*}
            old=${pick#*:}
            if [ "$kind" -le 7 ]; then
                new=${values[$((RANDOM % ${#values[@]}))]}
            else
                other=${found[$((RANDOM % ${#found[@]}))]}
                new=${other#*:}
            fi
            text="${text:0:at}${new}${text:at+${#old}}"
        fi
    fi
    case $kind in
    0) text="${text:0:at}${text:at+1}" ;;
    1) text="${text:0:at}${marks[$((RANDOM % ${#marks[@]}))]}${text:at+1}" ;;
    2) text="${text:0:at}" ;;
    3 | 4 | 5)
        mapfile -t lines <<< "$text"
        i=$((RANDOM % ${#lines[@]}))
        if [ "$kind" -eq 3 ]; then
            text=$(printf '%s\n' "${lines[@]:0:i+1}" "${lines[i]}" "${lines[@]:i+1}")
        else
            text=$(printf '%s\n' "${lines[@]:0:i}" "${lines[@]:i+1}")
        fi
        ;;
    esac
    copy="$work/damaged_$v.ks"
    printf '%s\n' "$text" > "$copy"
    runs "$copy" 5 "$s"
    case $? in
    0)
        compared=$((compared + 1))
        grep -q 'Error 51[0-9][0-9]' "$work/on.err" && unparsed=$((unparsed + 1))
        ;;
    1) failures=$((failures + 1)) ;;
    2) endless=$((endless + 1)) ;;
    esac
    rm -f "$copy"
done

echo "$compared agreed ($unparsed of them damaged copies that did not parse), $failures differed," \
    "$endless left out (past the limit)"
[ "$failures" -eq 0 ]
