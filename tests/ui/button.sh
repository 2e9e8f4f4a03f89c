# button.sh -- what the drivers of the button scenarios share: the
# program's directory, the window of a name, waiting for a line.
# Sourced by a driver whose first argument is the program's pid; the
# driver runs in the scenario's scratch folder, where "out" grows.
pid=$1
bin=$(dirname "$(readlink "/proc/$pid/exe")")

# windows_found SEARCH-ARGS...: the ids xdotool's search finds with these
# arguments, once it finds any, within 30 s.  (xdotool's own --sync looks
# only every half second, and waits for ever.)
windows_found() {
    local ids n
    for ((n = 0; n < 300; n++)); do
        ids=$(xdotool search "$@" 2> /dev/null)
        [ -n "$ids" ] && { echo "$ids"; return 0; }
        sleep 0.1
    done
    return 1
}

# button_window NAME: the id of the window titled NAME (also of one whose
# title ends in "->" and NAME), within 30 s.
button_window() {
    local ids
    ids=$(windows_found --name "(^|->)$1\$") || return 1
    echo "${ids%%$'\n'*}"
}

# window_gone NAME: waits up to 10 s until no shown window is titled NAME
# (or ends in "->" and NAME); status 1 when one still is.
window_gone() {
    local n
    for ((n = 0; n < 100; n++)); do
        xdotool search --onlyvisible --name "(^|->)$1\$" > /dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# wait_line TEXT [COUNT]: waits up to 30 s (a guard for a busy machine)
# until "out" holds COUNT lines (default 1) equal to TEXT.
wait_line() {
    local want=${2:-1}
    for ((i = 0; i < 300; i++)); do
        [ "$(grep -cx "$1" out)" -ge "$want" ] && return 0
        sleep 0.1
    done
    echo "no line \"$1\"; the output so far:" >&2
    cat out >&2
    return 1
}
