# Side-by-side timing of zorbe, expr and tcllib's math::bignum on decimal
# strings.  Every operand is a fresh pure string for every operation (the
# concatenation of an empty string and the value, which Tcl builds as a new
# object without internal representation; checked below), so expr cannot
# reuse a cached binary form, and every result is used as a string.  The
# cost of making the operands is measured on its own and subtracted.
#
#   tclsh bench/bench.tcl ?-rounds N? ?-budget ms? ?-nobignum?
#
# The package is found through TCLLIBPATH (the build folder) or auto_path.

package require duZeror
set haveBignum [expr {![catch {package require math::bignum}]}]

array set opt {-rounds 7 -budget 40 -nobignum 0}
foreach {k v} $argv {
    if {![info exists opt($k)]} {
        puts stderr "usage: tclsh bench.tcl ?-rounds N? ?-budget ms? ?-nobignum 1?"
        exit 2
    }
    set opt($k) $v
}
if {$opt(-nobignum)} {
    set haveBignum 0
}

expr {srand(20261222)}
proc digits {n} {
    set s [expr {1 + int(rand() * 9)}]
    for {set i 1} {$i < $n} {incr i} {
        append s [expr {int(rand() * 10)}]
    }
    return $s
}

# The timed loops, one compiled proc per engine and operator.
set bodies {
    zorbe  {set r [zorbe $x OP $y]}
    expr   {set r [expr {$x OP $y}]}
    bignum {set r [::math::bignum::BOP \
                [::math::bignum::fromstr $x] [::math::bignum::fromstr $y]]
            TOSTR}
    empty  {set r {}}
}
array set bignumOp {+ add - sub * mul / div < lt == eq}
foreach op {+ - * / < ==} {
    foreach {engine body} $bodies {
        # bignum's comparisons already answer a boolean.
        set tostr [expr {$op in {< ==} ? "" : {set r [::math::bignum::tostr $r]}}]
        set body [string map [list OP $op BOP $bignumOp($op) TOSTR $tostr] $body]
        proc run_${engine}_$op {a b n} [string map [list BODY $body] {
            set e ""
            for {set i 0} {$i < $n} {incr i} {
                set x $e$a
                set y $e$b
                BODY
                string length $r
            }
        }]
    }
}

# Microseconds for n operations.
proc timeit {engine op a b n} {
    set t0 [clock microseconds]
    run_${engine}_$op $a $b $n
    expr {[clock microseconds] - $t0}
}

# Per-operation time in microseconds, the cost of making the operands
# subtracted.
proc measure {engine op a b} {
    global opt
    # Pure-Tcl bignum takes up to a second per operation at 1000 digits.
    set rounds [expr {$engine eq "bignum" ? min(3, $opt(-rounds)) : $opt(-rounds)}]
    # Calibrate: enough operations to fill the budget of one round.
    set n 1
    while {1} {
        set t [timeit $engine $op $a $b $n]
        if {$t >= $opt(-budget) * 1000 || $n >= (1 << 22)} break
        set n [expr {$t < 1000 ? $n * 10 : max($n * 2, int($n * $opt(-budget) * 1000.0 / $t))}]
    }
    # Medians of the timed loop and of the bare loop, taken apart, then
    # subtracted: steadier than the median of the differences.
    set times {}
    set bases {}
    for {set round 0} {$round < $rounds} {incr round} {
        lappend times [timeit $engine $op $a $b $n]
        lappend bases [timeit empty $op $a $b $n]
    }
    set t [lindex [lsort -integer $times] [expr {$rounds / 2}]]
    set base [lindex [lsort -integer $bases] [expr {$rounds / 2}]]
    expr {max(($t - $base) / double($n), 0.001)}
}

# label op digits-of-a digits-of-b target ratio (expr/zorbe), 0 for none
set cells {
    "1"           +    1    1   0.5
    "10"          +   10   10   0
    "100"         +  100  100   20
    "500"         +  500  500   0
    "1000"        + 1000 1000   150
    "1"           -    1    1   0.5
    "10"          -   10   10   0
    "100"         -  100  100   20
    "500"         -  500  500   0
    "1000"        - 1000 1000   150
    "1"           <    1    1   0
    "10"          <   10   10   0
    "100"         <  100  100   15
    "500"         <  500  500   0
    "1000"        < 1000 1000   200
    "1"           ==   1    1   0
    "10"          ==  10   10   0
    "100"         == 100  100   15
    "500"         == 500  500   0
    "1000"        == 1000 1000  200
    "1 x 1"       *    1    1   0.5
    "10 x 10"     *   10   10   0
    "100 x 100"   *  100  100   4
    "500 x 500"   *  500  500   0
    "511 x 511"   *  511  511   4
    "20 / 9"      /   20    9   0.4
    "20 / 10"     /   20   10   0
    "200 / 100"   /  200  100   1.3
    "500 / 250"   /  500  250   0
    "1000 / 500"  / 1000  500   1.3
    "1023 / 10"   / 1023   10   1.3
    "1023 / 1000" / 1023 1000   1.3
}

# The operand maker must give a new object with no internal representation,
# even when the value it copies has been used as a number.
proc freshOperand {a} {
    set e ""
    expr {$a + 0}
    set x $e$a
    tcl::unsupported::representation $x
}
if {![string match "value is a pure string with a refcount of 2,*" [freshOperand 12345]]} {
    error "operands are not fresh pure strings: [freshOperand 12345]"
}

set engines {zorbe expr}
if {$haveBignum} {
    lappend engines bignum
}
puts [format "%-4s %-12s %12s %12s %12s %10s %8s" op digits "zorbe us" "expr us" \
        "bignum us" expr/zorbe target]
set misses 0
foreach {label op la lb target} $cells {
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
    set t(zorbe) [measure zorbe $op $a $b]
    set t(expr) [measure expr $op $a $b]
    set t(bignum) [expr {$haveBignum ? [measure bignum $op $a $b] : -1}]
    set ratio [expr {$t(expr) / $t(zorbe)}]
    set mark ""
    if {$target > 0} {
        set mark [expr {$ratio >= $target ? "ok" : "MISS"}]
        if {$ratio < $target} {
            incr misses
        }
    }
    puts [format "%-4s %-12s %12.3f %12.3f %12s %10.2f %8s %s" $op $label \
            $t(zorbe) $t(expr) \
            [expr {$haveBignum ? [format %.3f $t(bignum)] : "-"}] \
            $ratio [expr {$target > 0 ? ">= $target" : ""}] $mark]
}
puts "[info patchlevel] on [exec uname -m], [expr {[llength $cells] / 5}] cells, $misses below target"
