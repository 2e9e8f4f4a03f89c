proc run {} {
    set pieces {}
    for {set i 0} {$i < 100000} {incr i} { lappend pieces 0123456789 }
    set s [join $pieces ""]
    return [string length $s]
}
puts [run]
