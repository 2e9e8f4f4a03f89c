#!/usr/bin/env bash
# run_resolve_diff.sh KSRUN [VARIANTS [SEED [damaged]]] -- runs every script
# test (unless "damaged" asks for the copies only), and VARIANTS randomly
# damaged copies of them (default 0), twice through ksrun:
# once as it is and once with QX_KS_NO_RESOLVE=1, which turns off the
# remembered lookups and the direct native calls.  Both runs of a script
# must end with the same status, standard output and standard error.
#
# A damaged copy has one of: a character deleted, a line doubled, a
# character replaced by one that matters to the grammar, or the text cut
# short.  A copy that runs past its time limit in either run is counted
# and left out (damage easily makes a loop endless); the copies are the
# same for a given SEED.
set -u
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

# runs SCRIPT LIMIT: both runs of a script (with the scripts its .with file
# names loaded first); 0 when they agree, 1 when not, 2 when one ran past
# the limit.
runs() {
    local script=$1 limit=$2 orig=${3:-$1} args=()
    if [ -f "${orig%.ks}.with" ]; then
        while read -r f; do
            [ -n "$f" ] && args+=("$(dirname "$orig")/$f")
        done < "${orig%.ks}.with"
    fi
    timeout "$limit" "$ksrun" -nostate "${args[@]}" "$script" > "$work/on.out" 2> "$work/on.err"
    local on=$?
    QX_KS_NO_RESOLVE=1 timeout "$limit" "$ksrun" -nostate "${args[@]}" "$script" > "$work/off.out" 2> "$work/off.err"
    local off=$?
    if [ "$on" -eq 124 ] || [ "$off" -eq 124 ]; then
        return 2
    fi
    # Names of temporary files differ from run to run.
    for f in on.out on.err off.out off.err; do
        sed -i -E 's#/tmp/[A-Za-z0-9_.]+#/tmp/TEMP#g' "$work/$f"
    done
    if [ "$on" -ne "$off" ] || ! cmp -s "$work/on.out" "$work/off.out" || ! cmp -s "$work/on.err" "$work/off.err"; then
        echo "differs: $orig ($script): status $on against $off"
        diff "$work/on.out" "$work/off.out" | head -20
        diff "$work/on.err" "$work/off.err" | head -20
        return 1
    fi
    return 0
}

for s in "${scripts[@]}"; do
    [ "$only" = damaged ] && break
    runs "$s" 120
    case $? in
    0) compared=$((compared + 1)) ;;
    1) failures=$((failures + 1)) ;;
    2) echo "ran past its limit: $s"; failures=$((failures + 1)) ;;
    esac
done

# The damage: one random change of the text.
marks=('(' ')' '{' '}' ';' '"' '=' '+' ',' '0' 'a' '[' ']' '.')
RANDOM=$seed
for ((v = 0; v < variants; v++)); do
    s=${scripts[$((RANDOM % ${#scripts[@]}))]}
    text=$(cat "$s")
    n=${#text}
    [ "$n" -eq 0 ] && continue
    at=$(((RANDOM * 32768 + RANDOM) % n))
    case $((RANDOM % 4)) in
    0) text="${text:0:at}${text:at+1}" ;;
    1) text="${text:0:at}${marks[$((RANDOM % ${#marks[@]}))]}${text:at+1}" ;;
    2) text="${text:0:at}" ;;
    3)
        mapfile -t lines <<< "$text"
        i=$((RANDOM % ${#lines[@]}))
        text=$(printf '%s\n' "${lines[@]:0:i+1}" "${lines[i]}" "${lines[@]:i+1}")
        ;;
    esac
    copy="$work/damaged_$v.ks"
    printf '%s\n' "$text" > "$copy"
    runs "$copy" 10 "$s"
    case $? in
    0) compared=$((compared + 1)) ;;
    1) failures=$((failures + 1)) ;;
    2) endless=$((endless + 1)) ;;
    esac
    rm -f "$copy"
done

echo "$compared agreed, $failures differed, $endless left out (past the limit)"
[ "$failures" -eq 0 ]
