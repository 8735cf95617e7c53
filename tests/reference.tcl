# What zorbe must answer, written down independently in Tcl: the checks and
# messages of the three-argument form, Tcl's own expr for the arithmetic,
# and the reduction rules of expression mode followed step by step.  Used
# by the random and differential tests and by the fuzzer.  Each procedure
# returns {code result} and leaves the errorCode of a failure in
# ::ref::errorcode (empty after a success).

namespace eval ::ref {
    variable operators {+ - * / < > <= >= == !=}
    variable errorcode {}
}

# A failure with its message and errorCode.
proc ::ref::fail {msg code} {
    variable errorcode $code
    list 1 $msg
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
    variable errorcode {}
    # Tcl's own operator lookup: unique abbreviations, exact match first.
    if {[catch {tcl::prefix match -message operand $operators $written} op opts]} {
        return [fail $op [dict get $opts -errorcode]]
    }
    set words "$a $written $b"
    if {[bytelength $a] > 1023 || [bytelength $b] > 1023} {
        return [fail "Value too long in expression '$words'" {DUZEROR VALUE TOOLONG}]
    }
    if {![regexp {^[+-]?[0-9]+$} $a] || ![regexp {^[+-]?[0-9]+$} $b]} {
        return [fail "Syntax error in expression '$words'" {DUZEROR VALUE SYNTAX}]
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
                return [fail "Result too long in expression '$words'" {ARITH IOVERFLOW {result too long}}]
            }
            return [list 0 [expr "\$x $op \$y"]]
        }
        * {
            if {$la + $lb >= 1024} {
                return [fail "Result too long in expression '$words'" {ARITH IOVERFLOW {result too long}}]
            }
            return [list 0 [expr {$x * $y}]]
        }
        / {
            if {$db eq "0"} {
                return [fail "Division by in expression '$words'" {ARITH DIVZERO {divide by zero}}]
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

# Expression mode on one argument.  The errorCode of a failure is that of
# a failed step when the expression is well formed, else DUZEROR EXPR
# SYNTAX.
proc ::ref::zorbeExpr {e} {
    variable errorcode {}
    if {[catch {list ( {*}$e )} work opts]} {
        return [fail $work [dict get $opts -errorcode]]
    }
    lassign [reduce $work] code value
    if {!$code} {
        return [list 0 $value]
    }
    if {[lindex [reduce [shape $work]] 0]} {
        set code {DUZEROR EXPR SYNTAX}
    } else {
        set code [firstFailure $e]
    }
    fail "Syntax error in expression '$e'" $code
}

# The reduction rules step by step on the working list: {0 answer}, or
# {1 {}} when no step is possible or a step fails.
proc ::ref::reduce {work} {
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
    }
    list 1 {}
}

# The working list's shape: every value 0 and "/" made "*".  Its steps
# only ever meet values below 2 to the power of its length, so none fails
# on the lists of the tests, and its reductions succeed exactly when the
# list is well formed.
proc ::ref::shape {work} {
    variable operators
    lmap x $work {
        if {$x eq "/"} {
            string cat *
        } elseif {$x in $operators || $x in {( )}} {
            set x
        } else {
            string cat 0
        }
    }
}

# The errorCode of a well-formed expression that fails, from evaluating it
# as expr orders the work: an operator's left operand, its right operand,
# then the operator.  Each group becomes one item; a group of one item is
# that item, operator or value.
proc ::ref::items {tokens} {
    variable operators
    set out {}
    set depth 0
    foreach t $tokens {
        if {$depth > 0} {
            if {$t eq "("} {
                incr depth
            } elseif {$t eq ")"} {
                incr depth -1
            }
            if {$depth > 0} {
                lappend inner $t
                continue
            }
            set sub [items $inner]
            lappend out [expr {[llength $sub] == 1 ? [lindex $sub 0] : [list group $sub]}]
        } elseif {$t eq "("} {
            set depth 1
            set inner {}
        } elseif {$t in $operators} {
            lappend out [list op $t]
        } else {
            lappend out [list value $t]
        }
    }
    return $out
}

# The value of a well-formed item list at precedence level 3 (comparisons)
# down to 0 (a single item); a failed step raises its errorCode.
proc ::ref::evalItems {items {level 3}} {
    if {$level == 0} {
        lassign [lindex $items 0] kind x
        return [expr {$kind eq "group" ? [evalItems $x] : $x}]
    }
    set ops [lindex {{} {* /} {+ -} {< > <= >= == !=}} $level]
    set parts {}
    set between {}
    set part {}
    foreach item $items {
        if {[lindex $item 0] eq "op" && [lindex $item 1] in $ops} {
            lappend parts $part
            lappend between [lindex $item 1]
            set part {}
        } else {
            lappend part $item
        }
    }
    lappend parts $part
    set acc [evalItems [lindex $parts 0] [expr {$level - 1}]]
    foreach op $between part [lrange $parts 1 end] {
        set b [evalItems $part [expr {$level - 1}]]
        lassign [zorbe3 $acc $op $b] code acc
        if {$code} {
            variable errorcode
            return -code error $errorcode
        }
    }
    return $acc
}

proc ::ref::firstFailure {e} {
    if {[catch {evalItems [items $e]} code]} {
        return $code
    }
    return "no step fails"
}
