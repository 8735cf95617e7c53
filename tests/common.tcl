# Shared set-up of the test files: tcltest, the library under test and a
# few helpers.  A file runs alone as
#   tclsh tests/<name>.test ?-library FILE? ?tcltest option value ...?

source [file join [file dirname [info script]] library.tcl]
namespace import ::tcltest::*
configure {*}$argv

set ::lib [libraryUnderTest]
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

# The bytes of s with each NUL as a raw byte 0x00, as the identity encoding
# hands them out where Tcl has it (Tcl 8); elsewhere s itself, whose NUL
# Tcl holds in its own two-byte form.
proc rawBytes {s} {
    if {[catch {encoding convertfrom identity $s} v]} {
        return $s
    }
    return $v
}
