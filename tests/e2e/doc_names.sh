#!/usr/bin/env bash
# doc_names.sh SRC -- the developer's guides name what is there: every file
# and folder that docs/architecture.md and the folder guides (README.md in
# the source folders) name in backquotes exists, every folder under
# src/lib and src/plot is named in docs/architecture.md, and every file
# and folder of a guide's folder is named in its guide (by name or by a
# pattern such as `vcMac*.cc`); and every link of README.md and docs/
# leads to a file and heading that are there.
#
# A name counts as a file name when it ends in a known extension, ends in
# "/" or holds "*"; names with a placeholder in capitals (NAME, CASE, FILE,
# VERB) are left alone.  A name holding "/" is read from the repository's
# root when it starts with one of its top folders, else from the guide's
# folder; in docs/architecture.md a name that is not read from the root may be
# anywhere under src/, tests/ or bench/.
set -uo pipefail
src=$(cd "$1" && pwd)
cd "$src" || exit 2
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

GUIDES="src/lib/msg src/lib/qxlib src/lib/vslib src/lib/vscm src/lib/graphics src/lib/ipc src/lib/ui
        src/lib/textedit src/plot src/plot/sp src/plot/share src/plot/spini
        src/zbutil/qxinstall tests/ui bench"
EXT='cc|h|ks|sh|yy|md|des|driver|expected|env|wm|supp|txt|out|fail|with|xbm|stk|lua|tcl|scm|vmc'

# names FILE: the backquoted names of FILE that look like files, one a line.
names() {
    grep -oE '`[^`]+`' "$1" | tr -d '`' \
        | grep -E "(\.($EXT)|/|\*)\$|\*" \
        | grep -vE 'NAME|CASE|VERB|PROGRAM|PID|FILE|SERVICE|TOOL|\.\.\.|^[-.]|[ ()=]' | sort -u
}

# exists BASE NAME: NAME (a path or a pattern) names something under BASE.
exists() {
    local base=$1 name=${2%/}
    compgen -G "$base/$name" > /dev/null
}

# A name is read from the guide's folder, else from the root when it
# starts with a top folder.
resolve() {   # resolve GUIDE_DIR NAME
    exists "$1" "$2" && return 0
    case "$2" in
        src/* | tests/* | bench/* | docs/* | samples/* | cmake/*) exists "$src" "$2" ;;
        *) return 1 ;;
    esac
}

arch=docs/architecture.md
if [ ! -f "$arch" ]; then
    fail "$arch is missing"
else
    while IFS= read -r name; do
        if [[ $name == */* ]]; then
            resolve "$src" "$name" \
                || [ -n "$(find src tests bench -path "*/${name%/}" -print -quit)" ] \
                || fail "$arch names $name, which is not there"
        elif [ -z "$(find src tests bench -name "$name" -print -quit)" ]; then
            fail "$arch names $name, which is nowhere under src, tests or bench"
        fi
    done < <(names "$arch")
    for dir in src/lib/*/ src/plot/*/; do
        dir=${dir%/}
        grep -qF "\`$dir\`" "$arch" || grep -qE "\`$dir[\`,]" "$arch" \
            || fail "$arch does not name the folder $dir"
    done
fi

for guide_dir in $GUIDES; do
    guide=$guide_dir/README.md
    if [ ! -f "$guide" ]; then
        fail "$guide is missing"
        continue
    fi
    mapfile -t named < <(names "$guide")
    mapfile -t tokens < <(grep -oE '`[^`]+`' "$guide" | tr -d '`' | sort -u)
    for name in "${named[@]}"; do
        resolve "$guide_dir" "$name" || fail "$guide names $name, which is not there"
    done
    # Everything in the folder is named, itself or by a pattern.
    for path in "$guide_dir"/*; do
        entry=${path##*/}
        case "$entry" in README.md | CMakeLists.txt | 52) continue ;; esac
        [ -d "$path" ] && entry=$entry/
        found=0
        for name in "${tokens[@]}"; do
            [[ $name == */* && $name != "$entry"* && $name != */ ]] && continue
            # shellcheck disable=SC2053 # the name is a pattern
            if [[ $entry == $name || ${entry%/} == ${name%/} || $entry == ${name%%/*}/ ]]; then
                found=1
                break
            fi
        done
        ((found)) || fail "$guide does not name $entry"
    done
done

# Links of README.md and docs/: the file is there, and so is the heading
# an anchor names (headings become anchors in lower case, with what is not
# a letter, a digit, a blank or "-" dropped and blanks made "-").
anchors() {   # anchors FILE
    grep -E '^#+ ' "$1" | sed -E 's/^#+ //' | tr 'A-Z' 'a-z' \
        | sed -E 's/[^a-z0-9 -]//g; s/ /-/g'
}
for md in README.md docs/*.md; do
    [ -f "$md" ] || continue
    base=$(dirname "$md")
    while IFS= read -r link; do
        target=${link%%#*}
        anchor=
        [[ $link == *"#"* ]] && anchor=${link#*#}
        file=$md
        if [ -n "$target" ]; then
            file=$base/$target
            [ -e "$file" ] || { fail "$md links to $target, which is not there"; continue; }
        fi
        if [ -n "$anchor" ] && [[ $file == *.md ]] && ! anchors "$file" | grep -qxF -- "$anchor"; then
            fail "$md links to $link: no such heading"
        fi
    done < <(grep -oE '\]\([^)]+\)' "$md" | sed -E 's/^\]\(//; s/\)$//' | grep -vE '^[a-z]+:')
done

if ((failures)); then
    echo "doc_names: $failures failure(s)" >&2
    exit 1
fi
echo "doc_names: the architecture guide and $(wc -w <<< "$GUIDES") folder guides name what is there"
