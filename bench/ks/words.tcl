proc run {} {
    global TEXT
    set f [open $TEXT r]
    while {[gets $f line] >= 0} {
        foreach w [split $line " "] {
            if {$w ne ""} { incr counts($w) }
        }
    }
    close $f
    return [array size counts]
}
puts [run]
