# A short tour of zorbe: exact decimal arithmetic on integers of up to
# 1023 characters.
package require duZeror

puts "duZeror [package present duZeror] loaded"
puts "12 * -3            = [zorbe 12 * -3]"
puts "( 1 + 2 ) * 3      = [zorbe {( 1 + 2 ) * 3}]"
puts "-7 / 2             = [zorbe -7 / 2]   (truncated toward zero)"
puts "007 == 7           = [zorbe 007 == 7]"

# 2 to the power 200, by repeated doubling, checked against expr.
set p 1
for {set i 0} {$i < 200} {incr i} {
    set p [zorbe $p + $p]
}
puts "2**200             = $p"
puts "same as expr       : [expr {$p eq [expr {2**200}]}]"

# A factorial that no machine word holds.
set f 1
for {set i 2} {$i <= 50} {incr i} {
    set f [zorbe $f * $i]
}
puts "50!                = $f"

# Errors carry an errorCode to branch on; the message is for people.
if {[catch {zorbe 1 / 0} msg]} {
    puts "1 / 0 fails with   : $msg"
    puts "      errorCode    : $::errorCode"
}
# A message quotes the values whole; only this printout shortens it.
if {[catch {zorbe [string repeat 9 1023] + 1} msg]} {
    puts "9...9 + 1 fails with: [string range $msg 0 39]... ([string length $msg] characters)"
    puts "      errorCode    : $::errorCode"
}
