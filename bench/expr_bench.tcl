# Timing of zorbe's expression mode beside expr, in one tclsh.
#
#   TCLLIBPATH=out tclsh bench/expr_bench.tcl ?-rounds N? ?-budget ms? ?-old lib?
#
# Long expressions: a flat "1 + 2 - 3 * 4 ..." of 6,001 and 60,001
# elements and "( ( ... -7 ... ) )" nested 100,000 deep.  zorbe gets the
# list (already a list, as a script that builds one hands it over) and, in
# a second column, the same text as a fresh string that it has to parse as
# a list first; expr gets the text as a fresh string, so it compiles it
# anew every time.  Short expressions: zorbe [list ( $a + $b ) * $c] with
# fresh one-digit operands beside expr on a fresh string of the same text
# and beside expr {($a + $b) * $c}.  -old names a build of another version
# of the library, loaded into a child interpreter and timed in the same
# rounds.
#
# Every figure is the median of interleaved rounds (each round times every
# engine once), so a drift of the machine's speed hits all alike; ratios
# are taken within the one run.  A fresh string is a new object with no
# internal representation (checked below): string trimleft of the text
# behind one space, which makes a new pure string on Tcl 8 and on Tcl 9
# alike (Tcl 9 hands back the object itself for "$empty$a").

package require duZeror

array set opt {-rounds 7 -budget 40 -old {}}
foreach {k v} $argv {
    if {![info exists opt($k)]} {
        puts stderr "usage: tclsh expr_bench.tcl ?-rounds N? ?-budget ms? ?-old library?"
        exit 2
    }
    set opt($k) $v
}

# The timed procedures, defined in this interpreter and in the one that
# holds the old library.
set procs {
    proc fresh {s} {
        string trimleft " $s"
    }
    # Microseconds for one call of cmd on arg, and its result.
    proc timeCall {cmd arg} {
        set t0 [clock microseconds]
        catch {$cmd $arg} r
        set t [expr {[clock microseconds] - $t0}]
        list $t $r
    }
    # On the list, or on a fresh copy of its text.
    proc timeList {e} { timeCall zorbe $e }
    proc timeText {text} { timeCall zorbe [fresh $text] }
    proc timeExpr {text} { timeCall expr [fresh $text] }
    # Makes proc name: n short operations, fresh one-digit operands a, b
    # and c for each, then body; returns the microseconds they took.
    proc shortLoop {name body} {
        proc $name {n} [string map [list BODY $body] {
            set t0 [clock microseconds]
            for {set i 0} {$i < $n} {incr i} {
                set a [fresh [expr {$i % 10}]]
                set b [fresh [expr {($i / 10) % 10}]]
                set c [fresh [expr {($i / 100) % 10}]]
                BODY
            }
            expr {[clock microseconds] - $t0}
        }]
    }
    shortLoop shortZorbe {set r [zorbe [list ( $a + $b ) * $c]]}
    shortLoop shortBare {set r {}}
}
eval $procs

shortLoop shortExprText {set r [expr "( $a + $b ) * $c"]}
shortLoop shortExprBraced {set r [expr {($a + $b) * $c}]}

if {![string match "value is a pure string with a refcount of *" \
        [tcl::unsupported::representation [fresh [expr {12 + 0}]]]]} {
    error "fresh strings are not pure strings"
}

set haveOld [expr {$opt(-old) ne ""}]
if {$haveOld} {
    interp create old
    load $opt(-old) Duzeror old
    old eval $procs
}
# Runs a command here or, for the old library, in its interpreter.
proc engine {which args} {
    if {$which eq "old"} {
        return [old eval $args]
    }
    uplevel #0 $args
}

proc median {list} {
    set s [lsort -real $list]
    lindex $s [expr {[llength $s] / 2}]
}

# 1 + 2 - 3 * 4 / 5 + ...: operands 1 to 9, the four operators in turn
# (a "/" only ever by a small number, so the values stay short).
proc flat {n} {
    set e [list 1]
    set ops {+ - * /}
    for {set i 0} {[llength $e] < $n} {incr i} {
        lappend e [lindex $ops [expr {$i % 4}]] [expr {1 + $i % 9}]
    }
    return $e
}
proc nested {depth} {
    concat [lrepeat $depth (] -7 [lrepeat $depth )]
}

set cases [list \
    "flat 6,001"   [flat 6001]   {new text expr} \
    "flat 60,001"  [flat 60001]  {new text expr} \
    "depth 100,000" [nested 100000] {new text}]
if {$haveOld} {
    # The old evaluator takes seconds for the larger ones.
    lset cases 2 {new text expr old}
}

# All engines must agree before anything is timed.
foreach {label e engines} $cases {
    set want [zorbe $e]
    if {"expr" in $engines && [expr [join $e]] != $want} {
        error "zorbe and expr disagree on $label"
    }
    if {"old" in $engines && [old eval [list zorbe $e]] ne $want} {
        error "the old library disagrees on $label"
    }
}

# Milliseconds, medians over the rounds.
foreach {label e engines} $cases {
    set text [join $e]
    foreach engine $engines { set t($label,$engine) {} }
    for {set round 0} {$round < $opt(-rounds)} {incr round} {
        foreach engine $engines {
            switch $engine {
                new  { set r [timeList $e] }
                text { set r [timeText $text] }
                expr { set r [timeExpr $text] }
                old  { set r [old eval [list timeList $e]] }
            }
            lappend t($label,$engine) [expr {[lindex $r 0] / 1000.0}]
        }
    }
    foreach engine $engines {
        set ms($label,$engine) [median $t($label,$engine)]
    }
}

proc cell {key {fmt %.3f}} {
    upvar #0 ms ms
    expr {[info exists ms($key)] ? [format $fmt $ms($key)] : "-"}
}
puts [format "%-14s %12s %14s %12s %12s %10s" expression "zorbe ms" "zorbe text ms" \
        "expr ms" "old ms" expr/zorbe]
foreach {label e engines} $cases {
    set ratio [expr {[info exists ms($label,expr)] ?
                     [format %.2f [expr {$ms($label,expr) / $ms($label,new)}]] : "-"}]
    puts [format "%-14s %12s %14s %12s %12s %10s" $label [cell $label,new] \
            [cell $label,text] [cell $label,expr] [cell $label,old] $ratio]
}

# Short expressions: microseconds per operation, the bare loop (making the
# operands) subtracted.
set n 1
while {1} {
    set tt [shortZorbe $n]
    if {$tt >= $opt(-budget) * 1000 || $n >= (1 << 22)} break
    set n [expr {$tt < 1000 ? $n * 10 : max($n * 2, int($n * $opt(-budget) * 1000.0 / $tt))}]
}
set short {zorbe shortZorbe exprText shortExprText exprBraced shortExprBraced bare shortBare}
if {$haveOld} {
    lappend short old shortZorbe
}
foreach {name p} $short { set s($name) {} }
for {set round 0} {$round < $opt(-rounds)} {incr round} {
    foreach {name p} $short {
        lappend s($name) [engine [expr {$name eq "old" ? "old" : "new"}] $p $n]
    }
}
set base [median $s(bare)]
foreach {name p} $short {
    set us($name) [expr {max(([median $s($name)] - $base) / double($n), 0.001)}]
}
puts ""
puts [format "%-28s %10s" "( a + b ) * c, fresh a b c" "us per op"]
puts [format "%-28s %10.3f" "zorbe \[list ...\]" $us(zorbe)]
if {$haveOld} {
    puts [format "%-28s %10.3f   old/new %.2f" "old zorbe \[list ...\]" $us(old) \
            [expr {$us(old) / $us(zorbe)}]]
}
puts [format "%-28s %10.3f   expr/zorbe %.2f" "expr on a fresh string" $us(exprText) \
        [expr {$us(exprText) / $us(zorbe)}]]
puts [format "%-28s %10.3f   expr/zorbe %.2f" "expr {(\$a + \$b) * \$c}" $us(exprBraced) \
        [expr {$us(exprBraced) / $us(zorbe)}]]

puts ""
puts [format "time(flat 60,001) / time(flat 6,001): %.1f (goal <= 12)" \
        [expr {$ms(flat\ 60,001,new) / $ms(flat\ 6,001,new)}]]
puts [format "time(depth 100,000) / time(flat 60,001): %.2f (goal <= 10)" \
        [expr {$ms(depth\ 100,000,new) / $ms(flat\ 60,001,new)}]]
puts "[info patchlevel] on [exec uname -m], $opt(-rounds) rounds, $n short operations a round"
