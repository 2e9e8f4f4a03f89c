#!/usr/bin/env bash
# doc_commands.sh SRC BIN [--run-verbs] -- runs every command that README.md
# and docs/*.md show, so that an example that stops working fails the suite.
#
# A fenced block's info string says what happens to it:
#   sh           run with bash -e in a scratch folder; must exit 0
#   sh exit=N    the same, must exit N
#   ks           a Kestrelang script, run with "ksrun -nostate"; must exit 0
#   output       the standard output of the sh or ks block just before it,
#                line for line; a line "..." stands for any number of lines
#   sh manual, ks manual
#                not run here: each is named in MANUAL below with the test
#                that runs its commands, and that test must still say so
#   text         not a command (a file's contents, a screen, a syntax)
# Any other info string, an indented code block or an "output" block with
# nothing to compare fails the check.
#
# The scratch folder looks like the root of the repository as a user has
# it after a build: "build" is the test build (BIN's parent), and "src",
# "tests" and "samples" are the sources; BIN is first on PATH.
#
# A sh block made only of "./run VERB ..." lines cannot run inside the
# suite (each verb builds and installs packages): with --run-verbs, each
# such verb is checked with "./run VERB --help" (exit 0 and a usage), and
# without it such blocks are only counted.
set -uo pipefail
src=$(cd "$1" && pwd)
bin=$(cd "$2" && pwd)
mode=${3:-}
build=$(dirname "$bin")

# The blocks that are shown but not run here, by their first line, with
# the file that runs their commands and a text that file must contain.
MANUAL=(
    # The terminal interface is interactive (curses menus): the end-to-end
    # terminal tests drive it in tmux, in test mode.
    "cd build/samples/distribution|tests/e2e/qxinstallTermTest.cc|QXINSTALL_TEST"
    # The recording script and the replay need the installer's window on an
    # X server: doc_record.sh takes the script from README.md, records an
    # installation with it and replays the macro with these words.
    "qxinstall install.vmc cdrom|tests/e2e/doc_record.sh|\"\$bin/qxinstall\" install.vmc cdrom"
    "// brastile.ks: records the session into install.vmc|tests/e2e/doc_record.sh|brastile.ks: records the session"
    # The build of the suite itself: every ctest run has just done it.
    "cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON|run|-DCMAKE_BUILD_TYPE=Debug -DQX_SANITIZE=ON -DQX_WERROR=ON"
)

work=$(mktemp -d "${TMPDIR:-/tmp}/doc_commands.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Splits a markdown file into numbered block files under DIR: N.body and a
# line "N|LINE|INFO" in DIR/index per block; "bad|LINE|TEXT" for an
# indented code block.
split_blocks() {
    local md=$1 dir=$2
    awk -v dir="$dir" '
        function flush() { close(body) }
        /^```/ {
            if (!inside) {
                inside = 1; n++; info = substr($0, 4); start = NR
                body = dir "/" n ".body"; printf "" > body
                printf "%d|%d|%s\n", n, NR, info > (dir "/index")
                next
            }
            if ($0 == "```") { inside = 0; flush(); prevblank = 0; next }
        }
        inside { print > body; next }
        /^    / && prevblank && !listctx {
            printf "bad|%d|%s\n", NR, $0 > (dir "/index")
        }
        {
            if ($0 ~ /^[ \t]*$/) { prevblank = 1; next }
            prevblank = 0
            # Lines indented under a list item continue that item.
            if ($0 ~ /^([-*] |[0-9]+\. )/) listctx = 1
            else if ($0 !~ /^  /) listctx = 0
        }
        END { if (inside) printf "bad|%d|unclosed fence\n", start > (dir "/index") }
    ' "$md"
}

# match_output EXPECTED ACTUAL: line for line, "..." matching any lines.
match_output() {
    awk '
        NR == FNR { want[++w] = $0; next }
        { got[++g] = $0 }
        END {
            i = 1; j = 1
            while (i <= w) {
                if (want[i] == "...") {
                    i++
                    if (i > w) exit 0
                    while (j <= g && got[j] != want[i]) j++
                    if (j > g) exit 1
                    continue
                }
                if (j > g || got[j] != want[i]) exit 1
                i++; j++
            }
            exit j <= g
        }
    ' "$1" "$2"
}

# A fresh folder laid out as the repository's root.
fresh_root() {
    local d
    d=$(mktemp -d "$work/root.XXXXXX")
    ln -s "$build" "$d/build"
    ln -s "$src/src" "$d/src"
    ln -s "$src/tests" "$d/tests"
    ln -s "$src/samples" "$d/samples"
    echo "$d"
}

declare -A manual_seen=()
declare -A verbs=()
ran=0
checked_manual=0

check_manual() {   # check_manual WHERE BODY
    local where=$1 body=$2 first entry key file text found=0
    first=$(head -1 "$body")
    for entry in "${MANUAL[@]}"; do
        key=${entry%%|*}
        file=${entry#*|}
        text=${file#*|}
        file=${file%%|*}
        [ "$first" = "$key" ] || continue
        found=1
        manual_seen[$key]=1
        if ! grep -qF -- "$text" "$src/$file"; then
            fail "$where: $file no longer runs this block (no \"$text\")"
        fi
    done
    ((found)) || fail "$where: a manual block that the checker does not name: $first"
    checked_manual=$((checked_manual + 1))
}

run_block() {   # run_block WHERE KIND STATUS BODY EXPECTED(or "")
    local where=$1 kind=$2 want=$3 body=$4 expected=$5 root status=0
    root=$(fresh_root)
    if [ "$kind" = ks ]; then
        cp "$body" "$root/example.ks"
        (cd "$root" && PATH="$bin:$PATH" timeout 120 "$bin/ksrun" -nostate example.ks \
            > "$root/.stdout" 2> "$root/.stderr") || status=$?
    else
        (cd "$root" && PATH="$bin:$PATH" timeout 120 bash -e "$body" \
            > "$root/.stdout" 2> "$root/.stderr") || status=$?
    fi
    ran=$((ran + 1))
    if [ "$status" != "$want" ]; then
        fail "$where: exit status $status, the doc says $want"
        sed 's/^/    | /' "$body" >&2
        sed 's/^/    stderr: /' "$root/.stderr" >&2
        return
    fi
    if [ -n "$expected" ] && ! match_output "$expected" "$root/.stdout"; then
        fail "$where: the output differs from the doc"
        diff "$expected" "$root/.stdout" | sed 's/^/    /' >&2
    fi
}

# run_verbs_only BODY: the verbs, when every command line is "./run VERB".
run_verbs_only() {
    local line any=0
    while IFS= read -r line; do
        [[ $line =~ ^[[:space:]]*(#.*)?$ ]] && continue
        [[ $line =~ ^\./run\ ([a-z]+) ]] || return 1
        any=1
    done < "$1"
    ((any)) || return 1
    grep -oE '^\./run [a-z]+' "$1" | cut -d' ' -f2
}

for md in "$src/README.md" "$src"/docs/*.md; do
    [ -f "$md" ] || continue
    rel=${md#"$src"/}
    dir=$work/blocks/${rel//\//_}
    mkdir -p "$dir"
    : > "$dir/index"
    split_blocks "$md" "$dir"
    mapfile -t index < "$dir/index"
    for ((k = 0; k < ${#index[@]}; k++)); do
        IFS='|' read -r n line info <<< "${index[k]}"
        where="$rel:$line"
        if [ "$n" = bad ]; then
            fail "$where: an indented code block or an unclosed fence ($info)"
            continue
        fi
        body=$dir/$n.body
        next_info=""
        if ((k + 1 < ${#index[@]})); then
            IFS='|' read -r nn _ next_info <<< "${index[k + 1]}"
        fi
        expected=""
        [ "$next_info" = output ] && expected=$dir/$nn.body
        case "$info" in
            text) ;;
            output)
                prev=""
                ((k > 0)) && { IFS='|' read -r _ _ prev <<< "${index[k - 1]}"; }
                [[ $prev == sh || $prev == ks || $prev == "sh exit="* ]] \
                    || fail "$where: an output block after no sh or ks block"
                ;;
            "sh manual" | "ks manual") check_manual "$where" "$body" ;;
            ks) run_block "$where" ks 0 "$body" "$expected" ;;
            sh | "sh exit="*)
                want=0
                [[ $info == "sh exit="* ]] && want=${info#sh exit=}
                if v=$(run_verbs_only "$body"); then
                    [ -z "$expected" ] || fail "$where: ./run verbs cannot have their output checked"
                    for verb in $v; do verbs[$verb]=1; done
                else
                    run_block "$where" sh "$want" "$body" "$expected"
                fi
                ;;
            *) fail "$where: unknown fence info string \"$info\"" ;;
        esac
    done
done

for entry in "${MANUAL[@]}"; do
    key=${entry%%|*}
    [ -n "${manual_seen[$key]:-}" ] || fail "the checker names a manual block that no doc shows: $key"
done

if [ "$mode" = --run-verbs ]; then
    ((${#verbs[@]})) || fail "no ./run verb shown in the docs"
    for verb in "${!verbs[@]}"; do
        out=$(cd "$src" && timeout 60 ./run "$verb" --help 2>&1)
        status=$?
        if [ "$status" != 0 ] || [ -z "$out" ]; then
            fail "./run $verb --help: exit status $status"
            echo "$out" | sed 's/^/    /' >&2
        fi
    done
    echo "doc_commands: ./run --help checked for: ${!verbs[*]}"
else
    echo "doc_commands: $ran blocks run, $checked_manual manual blocks named, ./run verbs shown: ${!verbs[*]}"
fi
if ((failures)); then
    echo "doc_commands: $failures failure(s)" >&2
    exit 1
fi
