# Pairs as two-element lists, nested; the lists in an array.
proc build {n} {
    set l {}
    for {set j 0} {$j < $n} {incr j} { set l [list {} $l] }
    return $l
}
proc len {l} {
    set n 0
    while {[llength $l] == 2} { incr n; set l [lindex $l 1] }
    return $n
}
proc run {} {
    for {set i 0} {$i < 1000} {incr i} { set slots($i) [build 1000] }
    set seed 1
    for {set r 0} {$r < 2000} {incr r} {
        set seed [expr {($seed * 75 + 74) % 65537}]
        set slots([expr {$seed % 1000}]) [build 1000]
    }
    set total 0
    for {set i 0} {$i < 1000} {incr i} { incr total [len $slots($i)] }
    return $total
}
puts [run]
