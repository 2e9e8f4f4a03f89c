# Shell functions driving the installer's window (sourced by the tests'
# scenarios, run under qxxrun in the directory the installer runs in, which
# holds the probe as "brastile.ks").

# wait_for COMMAND... : retries the command every 0.1 s for at most 30 s.
wait_for() {
    i=0
    while [ $i -lt 300 ]; do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
        i=$((i + 1))
    done
    echo "timed out: $*" >&2
    return 1
}

# cell TITLE NAME [STATE]: "x y" of a row or region the probe saw.
cell() {
    awk -F'|' -v t="$1" -v n="$2" -v s="$3" \
        '$1 == t && $3 == n && (s == "" || $4 == s) { print $5, $6; found = 1; exit }
         END { exit !found }' cells.txt 2> /dev/null
}

# window TITLE: the X window of that title, once it can be seen (a window
# being mapped by the window manager takes no clicks yet).
window() {
    xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -1 | grep .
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

# type_into TITLE NAME TEXT: replaces an entry line's text.  The keys go
# where the focus is: the window manager moves it to the window clicked
# (a window mapped later, a submenu's, took it), so they wait for that.
type_into() {
    click "$1" "$2" || return 1
    wait_for focused "$1" || return 1
    xdotool key End $(i=0; while [ $i -lt 200 ]; do printf 'BackSpace '; i=$((i + 1)); done)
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
