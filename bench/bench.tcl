# Side-by-side timing of zorbe, expr and tcllib's math::bignum on decimal
# strings.  Every operation gets fresh pure-string operands (a new object
# with no internal representation; checked below), taken in turn from 16
# different operand pairs of the cell's lengths, so that expr has to
# convert from decimal each time and no single pair trains the branch
# predictor.  Every result is used as a string, by a test that looks at its
# length only, so that the string must exist but its length is not
# counted character by character.  The cost of the bare loop (making the
# operands and using a result) is measured on its own and subtracted.
#
#   tclsh bench/bench.tcl ?-rounds N? ?-budget ms? ?-nobignum 1? ?-data file? ?-cells 0?
#
# -cells 0 leaves the table of cells out and runs the loops alone.
# -data writes one line "operator digits expr/zorbe" per cell of the
# picture's series.  The package is found through TCLLIBPATH (the build
# folder) or auto_path.  Runs on Tcl 8.6 and Tcl 9.

package require duZeror

array set opt {-rounds 7 -budget 40 -nobignum 0 -data {} -cells 1}
foreach {k v} $argv {
    if {![info exists opt($k)]} {
        puts stderr "usage: tclsh bench.tcl ?-rounds N? ?-budget ms? ?-nobignum 1? ?-data file? ?-cells 0?"
        exit 2
    }
    set opt($k) $v
}
set haveBignum 0
if {!$opt(-nobignum)} {
    if {[catch {package require math::bignum}]} {
        puts "math::bignum not found: its column stays empty (Debian package: tcllib)"
    } else {
        set haveBignum 1
    }
}

expr {srand(20261222)}
proc digits {n} {
    set s [expr {1 + int(rand() * 9)}]
    for {set i 1} {$i < $n} {incr i} {
        append s [expr {int(rand() * 10)}]
    }
    return $s
}

# The timed loops, one compiled proc per engine and operator.  The operand
# pairs come from the lists as and bs in turn (16 of each).  A space put
# in front and trimmed off again makes a new pure string on Tcl 8 and 9
# alike, with two byte copies (concatenation with an empty string returns
# the value itself on Tcl 9; "string tolower" costs 15 us a 1000 digits).
set bodies {
    zorbe  {set r [zorbe $x OP $y]}
    expr   {set r [expr {$x OP $y}]}
    bignum {set r [::math::bignum::BOP \
                [::math::bignum::fromstr $x] [::math::bignum::fromstr $y]]
            TOSTR}
    empty  {set r $x}
}
array set bignumOp {+ add - sub * mul / div < lt == eq}
foreach op {+ - * / < ==} {
    foreach {engine body} $bodies {
        # bignum's comparisons already answer a boolean.
        set tostr [expr {$op in {< ==} ? "" : {set r [::math::bignum::tostr $r]}}]
        set body [string map [list OP $op BOP $bignumOp($op) TOSTR $tostr] $body]
        proc run_${engine}_$op {as bs n} [string map [list BODY $body] {
            set sp " "
            for {set i 0} {$i < $n} {incr i} {
                set k [expr {$i & 15}]
                set x [string trimleft $sp[lindex $as $k]]
                set y [string trimleft $sp[lindex $bs $k]]
                BODY
                string equal $r ""
            }
        }]
    }
}

# Microseconds for n operations.
proc timeit {engine op as bs n} {
    set t0 [clock microseconds]
    run_${engine}_$op $as $bs $n
    expr {[clock microseconds] - $t0}
}

# Per-operation time in microseconds, the cost of the bare loop subtracted.
proc measure {engine op as bs} {
    global opt
    # Pure-Tcl bignum takes up to a second per operation at 1000 digits.
    set rounds [expr {$engine eq "bignum" ? min(3, $opt(-rounds)) : $opt(-rounds)}]
    # Calibrate: enough operations to fill the budget of one round.
    set n [expr {$engine eq "bignum" ? 1 : 16}]
    while {1} {
        set t [timeit $engine $op $as $bs $n]
        if {$t >= $opt(-budget) * 1000 || $n >= (1 << 22)} break
        set n [expr {$t < 1000 ? $n * 10 : max($n * 2, int($n * $opt(-budget) * 1000.0 / $t))}]
    }
    # Medians of the timed loop and of the bare loop, taken in turn, then
    # subtracted: steadier than the median of the differences.
    set times {}
    set bases {}
    for {set round 0} {$round < $rounds} {incr round} {
        lappend times [timeit $engine $op $as $bs $n]
        lappend bases [timeit empty $op $as $bs $n]
    }
    set t [lindex [lsort -integer $times] [expr {$rounds / 2}]]
    set base [lindex [lsort -integer $bases] [expr {$rounds / 2}]]
    expr {max(($t - $base) / double($n), 0.001)}
}

# label op digits-of-a digits-of-b goal (expr/zorbe at least, 0 for none)
# series: the picture's line for this operator takes this cell, at digits-of-a.
set cells {
    "1"           +    1    1  0.8  1
    "10"          +   10   10  0    1
    "100"         +  100  100  50   1
    "250"         +  250  250  0    1
    "500"         +  500  500  0    1
    "1000"        + 1000 1000  2000 1
    "1"           -    1    1  0.8  1
    "10"          -   10   10  0    1
    "100"         -  100  100  50   1
    "250"         -  250  250  0    1
    "500"         -  500  500  0    1
    "1000"        - 1000 1000  2000 1
    "1"           <    1    1  0    1
    "10"          <   10   10  0    1
    "100"         <  100  100  25   1
    "250"         <  250  250  0    1
    "500"         <  500  500  0    1
    "1000"        < 1000 1000  900  1
    "1"           ==   1    1  0    1
    "10"          ==  10   10  0    1
    "100"         == 100  100  25   1
    "250"         == 250  250  0    1
    "500"         == 500  500  0    1
    "1000"        == 1000 1000 900  1
    "1 x 1"       *    1    1  0.8  1
    "10 x 10"     *   10   10  5    1
    "100 x 100"   *  100  100  35   1
    "250 x 250"   *  250  250  60   1
    "511 x 511"   *  511  511  70   1
    "2 / 1"       /    2    1  0    1
    "20 / 9"      /   20    9  2.5  0
    "20 / 10"     /   20   10  0    1
    "200 / 100"   /  200  100  10   1
    "500 / 250"   /  500  250  0    1
    "1000 / 500"  / 1000  500  20   1
    "1023 / 10"   / 1023   10  60   0
    "1023 / 1000" / 1023 1000  40   0
}

# The operand maker must give a new object with no internal representation,
# even when the value it copies has been used as a number.
proc freshOperand {a} {
    set sp " "
    expr {$a + 0}
    set x [string trimleft $sp$a]
    tcl::unsupported::representation $x
}
if {![string match "value is a pure string*" [freshOperand 12345]]} {
    error "operands are not fresh pure strings: [freshOperand 12345]"
}

puts [format "%-4s %-12s %12s %12s %12s %10s %8s" op digits "zorbe us" "expr us" \
        "bignum us" expr/zorbe goal]
set misses 0
set data {}
foreach {label op la lb goal series} [expr {$opt(-cells) ? $cells : {}}] {
    set as {}
    set bs {}
    for {set k 0} {$k < 16} {incr k} {
        set a [digits $la]
        set b [digits $lb]
        if {$op in {< ==}} {
            # Equal but for the last digit: both sides must read every digit.
            set b [string range $a 0 end-1][expr {([string index $a end] + 1) % 10}]
        }
        # Sanity: zorbe and expr agree before anything is timed.
        if {[zorbe $a $op $b] != [expr "\$a $op \$b"]} {
            error "zorbe and expr disagree on $a $op $b"
        }
        lappend as $a
        lappend bs $b
    }
    set t(zorbe) [measure zorbe $op $as $bs]
    set t(expr) [measure expr $op $as $bs]
    set t(bignum) [expr {$haveBignum ? [measure bignum $op $as $bs] : -1}]
    set ratio [expr {$t(expr) / $t(zorbe)}]
    set mark ""
    if {$goal > 0} {
        set mark [expr {$ratio >= $goal ? "ok" : "MISS"}]
        if {$ratio < $goal} {
            incr misses
        }
    }
    if {$series} {
        lappend data "$op $la $ratio"
    }
    puts [format "%-4s %-12s %12.3f %12.3f %12s %10.2f %8s %s" $op $label \
            $t(zorbe) $t(expr) \
            [expr {$haveBignum ? [format %.3f $t(bignum)] : "-"}] \
            $ratio [expr {$goal > 0 ? ">= $goal" : ""}] $mark]
}
set ncells [expr {$opt(-cells) ? [llength $cells] / 6 : 0}]
puts "Tcl [info patchlevel] on $tcl_platform(machine), $ncells cells, $misses below goal"

# Loops as a program writes them, each run through zorbe and through expr
# in the same code: expr keeps its values in binary from one step to the
# next and makes no string until the end, zorbe works on the strings.  The
# two answers must agree.  Each loop is timed as a whole, the two engines
# in turn, round after round; medians.  Goal: expr/zorbe at least 1.2
# under Tcl 8, at least 1.0 under Tcl 9.
set loopGoal [expr {[package vsatisfies [info patchlevel] 9-] ? 1.0 : 1.2}]
set amounts {}
for {set k 0} {$k < 20000} {incr k} {
    lappend amounts [digits [expr {1 + int(rand() * 30)}]]
}
set amounts [join $amounts \n]
set start [digits 1000]
# label, then the loop's body; CALC a op b CLAC is the one arithmetic step.
set loops {
    "450!" {
        set f 1
        for {set i 2} {$i <= 450} {incr i} {
            set f [CALC $f * $i CLAC]
        }
        set f
    }
    "Fibonacci to 1000 digits" {
        set a 0
        set b 1
        for {set i 1} {$i < 4781} {incr i} {
            set c [CALC $a + $b CLAC]
            set a $b
            set b $c
        }
        set b
    }
    "sum of 20000 amounts as text" {
        set s 0
        foreach x [split $amounts \n] {
            set s [CALC $s + $x CLAC]
        }
        set s
    }
    "1000 digits / 997 until 0" {
        set v [string trimleft " $start"]
        set n 0
        while {[CALC $v > 0 CLAC]} {
            set v [CALC $v / 997 CLAC]
            incr n
        }
        set n
    }
}
puts ""
puts [format "%-30s %12s %12s %10s %8s" loop "zorbe us" "expr us" expr/zorbe goal]
set loopMisses 0
set nloop 0
foreach {label body} $loops {
    incr nloop
    foreach {engine map} {zorbe {"CALC " "zorbe " " CLAC" ""} expr {"CALC " "expr \{" " CLAC" "\}"}} {
        proc loop_${engine}_$nloop {amounts start} [string map $map $body]
    }
    set want [loop_expr_$nloop $amounts $start]
    if {[loop_zorbe_$nloop $amounts $start] ne $want} {
        error "zorbe and expr disagree on the loop $label"
    }
    set tz {}
    set te {}
    for {set round 0} {$round < $opt(-rounds)} {incr round} {
        lappend tz [lindex [time {loop_zorbe_$nloop $amounts $start} 3] 0]
        lappend te [lindex [time {loop_expr_$nloop $amounts $start} 3] 0]
    }
    set tz [lindex [lsort -real $tz] [expr {$opt(-rounds) / 2}]]
    set te [lindex [lsort -real $te] [expr {$opt(-rounds) / 2}]]
    set ratio [expr {$te / $tz}]
    set mark [expr {$ratio >= $loopGoal ? "ok" : "MISS"}]
    incr loopMisses [expr {$ratio < $loopGoal}]
    puts [format "%-30s %12.1f %12.1f %10.2f %8s %s" $label $tz $te $ratio ">= $loopGoal" $mark]
}
puts "Tcl [info patchlevel], $nloop loops, $loopMisses below goal"
if {$opt(-data) ne ""} {
    set f [open $opt(-data) w]
    puts $f [join $data \n]
    close $f
}
