proc run {} {
    set piece ""
    for {set i 0} {$i < 100} {incr i} { append piece 0123456789 }
    set s ""
    for {set i 0} {$i < 1000} {incr i} { append s $piece }
    return [string length $s]
}
puts [run]
