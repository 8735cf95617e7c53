# Shared set-up of the test files: tcltest, the library under test and a
# few helpers.

package require tcltest 2
namespace import ::tcltest::*
configure {*}$argv

if {![info exists ::env(DUZEROR_LIBRARY)]} {
    error "set DUZEROR_LIBRARY to the built duZeror10 (Tcl 8) or tcl9duZeror10 (Tcl 9) library"
}
set ::lib $::env(DUZEROR_LIBRARY)
if {![llength [info commands zorbe]]} {
    load $::lib Duzeror
}

# Runs a script and returns {code result}, for tables of successes and errors.
proc try1 {script} {
    set code [catch {uplevel 1 $script} result]
    list $code $result
}

# n copies of a character.
proc rep {n {c 9}} { string repeat $c $n }
