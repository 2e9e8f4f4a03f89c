# Shell functions driving the installer's window (sourced by the tests'
# scenarios, run under qxxrun in the directory the installer runs in, which
# holds the probe as "brastile.ks").

# clock: whole seconds since boot in $t (read without starting a process).
clock() {
    read -r t _ < /proc/uptime
    t=${t%.*}
}

# wait_for COMMAND... : retries the command every 0.1 s until it succeeds,
# for at most 60 s of wall time (a count of tries would stretch with the
# machine's load, each try starting processes).  A wait of several seconds
# is logged with its time, so that a slow run shows where its time went.
wait_for() {
    clock
    _wf_start=$t
    while ! "$@" > /dev/null 2>&1; do
        clock
        if [ $((t - _wf_start)) -ge 60 ]; then
            echo "timed out after $((t - _wf_start)) s: $*" >&2
            return 1
        fi
        sleep 0.1
    done
    clock
    [ $((t - _wf_start)) -lt 3 ] || echo "waited $((t - _wf_start)) s: $*" >&2
    return 0
}

# cell TITLE NAME [STATE]: "x y" of a row or region the probe saw.
cell() {
    awk -F'|' -v t="$1" -v n="$2" -v s="$3" \
        '$1 == t && $3 == n && (s == "" || $4 == s) { print $5, $6; found = 1; exit }
         END { exit !found }' cells.txt 2> /dev/null
}

# window TITLE: the X window of that title (also one whose title ends in
# "->" and TITLE), once it can be seen (a window being mapped by the
# window manager takes no clicks yet).
window() {
    xdotool search --onlyvisible --name "(^|->)$1\$" 2> /dev/null | head -1 | grep .
}

# click TITLE NAME: clicks the centre of a row or region.
click() {
    wait_for cell "$1" "$2" || return 1
    wait_for window "$1" || return 1
    set -- "$(window "$1")" $(cell "$1" "$2")
    xdotool mousemove --window "$1" "$2" "$3" click 1
}

# focused TITLE: the window of that title has the keyboard focus.
focused() {
    [ "$(xdotool getwindowfocus 2> /dev/null)" = "$(window "$1")" ]
}

# type_into TITLE NAME TEXT: replaces an entry line's text (End, then
# Ctrl-U deletes all of it).  The keys go where the focus is: the window
# manager moves it to the window clicked (a window mapped later, a
# submenu's, took it), so they wait for that.
type_into() {
    click "$1" "$2" || return 1
    wait_for focused "$1" || return 1
    xdotool key End ctrl+u
    xdotool type --delay 2 "$3"
    xdotool key Return
}

# has_line FILE TEXT: the file holds the line.
has_line() {
    grep -qxF -- "$2" "$1"
}

# shot FILE: a screenshot of the screen.
shot() {
    xwd -root -display "$DISPLAY" | /usr/bin/convert xwd:- "$1"
}
