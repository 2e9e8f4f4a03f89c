# "incr s $i" is how a Tcl programmer adds to a variable: one bytecode,
# no expression parse per round.
proc run {} {
    set s 0
    for {set i 0} {$i < 10000000} {incr i} { incr s $i }
    return $s
}
puts [run]
