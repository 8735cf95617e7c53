# What zorbe must answer, written down independently in Tcl: the checks and
# messages of the three-argument form, Tcl's own expr for the arithmetic,
# and the reduction rules of expression mode followed step by step.  Used
# by the random and differential tests and by the fuzzer.  Each procedure
# returns {code result}.

namespace eval ::ref {
    variable operators {+ - * / < > <= >= == !=}
}

# The number of bytes Tcl_GetStringFromObj hands out for a string, which
# is what the length limit counts.  Tcl 8 tells it directly.  Tcl 9 has no
# such command; its strings are UTF-8 except that U+0000 is held as the two
# bytes C0 80, where the encoder writes a single byte, and the tcl8 profile
# writes a lone surrogate as the three bytes it is held as.  (A character
# beyond U+FFFF is four bytes in Tcl 9 and three in an 8.6 built with
# TCL_UTF_MAX 3; either way the count here is the interpreter's own.)
if {[catch {string bytelength ""}]} {
    proc ::ref::bytelength {s} {
        expr {[string length [encoding convertto -profile tcl8 utf-8 $s]]
              + [regexp -all {\x00} $s]}
    }
} else {
    proc ::ref::bytelength {s} {
        string bytelength $s
    }
}

# Sign and digits of a valid value, leading zeros removed.
proc ::ref::split10 {s} {
    set neg [string match -* $s]
    set d [string trimleft [string trimleft $s +-] 0]
    if {$d eq ""} {
        return {0 0}
    }
    list $neg $d
}

# The three-argument form: value1 operand value2 as written.
proc ::ref::zorbe3 {a written b} {
    variable operators
    # Tcl's own operator lookup: unique abbreviations, exact match first.
    if {[catch {tcl::prefix match -message operand $operators $written} op]} {
        return [list 1 $op]
    }
    set words "$a $written $b"
    if {[bytelength $a] > 1023 || [bytelength $b] > 1023} {
        return [list 1 "Value too long in expression '$words'"]
    }
    if {![regexp {^[+-]?[0-9]+$} $a] || ![regexp {^[+-]?[0-9]+$} $b]} {
        return [list 1 "Syntax error in expression '$words'"]
    }
    lassign [split10 $a] na da
    lassign [split10 $b] nb db
    # Leading zeros are gone, so expr cannot read octal.
    set x [expr {$na ? -$da : $da}]
    set y [expr {$nb ? -$db : $db}]
    set la [string length $da]
    set lb [string length $db]
    switch -- $op {
        + - - {
            if {$la >= 1023 || $lb >= 1023} {
                return [list 1 "Result too long in expression '$words'"]
            }
            return [list 0 [expr "\$x $op \$y"]]
        }
        * {
            if {$la + $lb >= 1024} {
                return [list 1 "Result too long in expression '$words'"]
            }
            return [list 0 [expr {$x * $y}]]
        }
        / {
            if {$db eq "0"} {
                return [list 1 "Division by in expression '$words'"]
            }
            # expr rounds toward minus infinity; zorbe truncates toward zero.
            set q [expr {abs($x) / abs($y)}]
            return [list 0 [expr {($na != $nb) ? -$q : $q}]]
        }
        default {
            return [list 0 [expr "\$x $op \$y"]]
        }
    }
}

# Expression mode on one argument.  Leaves in ::ref::steps the number of
# reductions that succeeded, so that tests can tell a late failure.
proc ::ref::zorbeExpr {e} {
    variable steps 0
    if {[catch {list ( {*}$e )} work]} {
        return [list 1 $work]
    }
    set levels {{* /} {+ -} {< > <= >= == !=}}
    while 1 {
        if {[llength $work] == 1} {
            return [list 0 $work]
        }
        set close [lsearch -exact $work )]
        if {$close < 0} {
            break
        }
        for {set open [expr {$close - 1}]} {$open >= 0} {incr open -1} {
            if {[lindex $work $open] eq "("} {
                break
            }
        }
        if {$open < 0 || $close - $open == 3} {
            break
        }
        if {$close - $open == 2} {
            set work [lreplace $work $close $close]
            set work [lreplace $work $open $open]
            continue
        }
        set k -1
        foreach level $levels {
            for {set i [expr {$open + 1}]} {$i < $close} {incr i} {
                if {[lindex $work $i] in $level} {
                    set k $i
                    break
                }
            }
            if {$k >= 0} {
                break
            }
        }
        if {$k < 0} {
            break
        }
        lassign [zorbe3 {*}[lrange $work $k-1 $k+1]] code value
        if {$code} {
            break
        }
        set work [lreplace $work $k-1 $k+1 $value]
        incr steps
    }
    list 1 "Syntax error in expression '$e'"
}
