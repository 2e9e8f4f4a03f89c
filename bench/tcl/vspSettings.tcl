# vspSettings.tcl -- the peer of bench_vspSettings: applies settings lines
# as the plot settings interpreter does for the scale, rotation, corner,
# fit rectangle and tiling words (the word by exact or unique prefix, the
# numbers checked, the texts kept with format %.5f in an array) and prints
# the microseconds it took, then the lines it took.

set words {OUTFILE VIEW PORT SCALE ROTATION BESTFIT ENABLE DISABLE PAPER DIRECTORY
    CUSTOM HANDSHAKE FONT VALUE CORNER FITRECT DEVICE ARCMODE TEXTMODE CIRCLEMODE
    FILLMODE DASHMODE SPARE WIDTHMODE COLORMODE HATCHMODE ELLIPSEMODE MARGINS
    FEEDSHEETS LINEWIDTH BLANK INITSTRING TERMSTRING TILES SWITCH SHEETNAME BORDERS
    BOXMODE PROJECTDIR}

proc match {w} {
    global words
    set w [string toupper $w]
    set found {}
    foreach x $words {
        if {$x eq $w} { return $x }
        if {[string first $w $x] == 0} { lappend found $x }
    }
    if {[llength $found] == 1} { return [lindex $found 0] }
    return {}
}

proc numbers {value n} {
    set v [regexp -all -inline {\S+} $value]
    if {[llength $v] != $n} { return {} }
    foreach x $v { if {![string is double -strict $x]} { return {} } }
    return $v
}

proc apply {line} {
    global s
    set value [string trim $line]
    set w [lindex [split $value " \t"] 0]
    set value [string trimleft [string range $value [string length $w] end]]
    switch -- [match $w] {
        SCALE {
            set v [numbers $value 1]
            if {$v eq {} || $v <= 0 || $v >= 10000} { return 0 }
            set s(scale) $value
            set s(fit) [format "%.5f %.5f" $v $v]
        }
        ROTATION {
            set v [numbers $value 1]
            if {$v eq {} || $v != int($v) || fmod($v, 90) != 0} { return 0 }
            set s(rotation) $value
        }
        CORNER {
            set v [numbers $value 2]
            if {$v eq {}} { return 0 }
            lassign $v x y
            if {abs($x) >= 2000 || abs($y) >= 2000} { return 0 }
            set s(corner) $value
        }
        FITRECT {
            set v [numbers $value 2]
            if {$v eq {}} { return 0 }
            lassign $v x y
            if {$x <= 0 || $x >= 10000 || $y <= 0 || $y >= 10000} { return 0 }
            set s(fit) [format "%.5f %.5f" $x $y]
            set s(scale) [format "%.5f" [expr {min($x, $y)}]]
        }
        TILES {
            set v [numbers $value 2]
            if {$v eq {}} { return 0 }
            lassign $v x y
            if {$x <= 0 || $y <= 0 || $x != int($x) || $y != int($y)} { return 0 }
            set s(tile) $value
        }
        default { return 0 }
    }
    return 1
}

proc run {lines} {
    set n 0
    foreach line $lines { incr n [apply $line] }
    return $n
}

set f [open [lindex $argv 0]]
set lines [split [string trimright [read $f] "\n"] "\n"]
close $f
set t0 [clock microseconds]
set n [run $lines]
set t1 [clock microseconds]
puts [expr {$t1 - $t0}]
puts $n
