#!/usr/bin/env bash
# line_length.sh SRC -- no line of our C++ is longer than 120 columns.
# The message catalogues (src/lib/msg) are left alone: each entry keeps
# its message text on the one line qxmsgc reads it from.
set -uo pipefail
cd "$1" || exit 2
long=$(find src tests bench -path src/lib/msg -prune -o \( -name '*.cc' -o -name '*.h' \) -print0 |
       xargs -0 awk 'length > 120 { print FILENAME ":" FNR ": " length " columns" }')
if [ -n "$long" ]; then
    echo "Lines longer than 120 columns:" >&2
    echo "$long" >&2
    exit 1
fi
