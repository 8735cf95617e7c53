# Runs every *.test file of this folder in its own tclsh and sums the
# results.  Exits non-zero when a test failed, a file ended without its
# summary (an error outside any test), or no test ran at all.
#
#   tclsh tests/all.tcl ?tcltest options such as -match or -verbose?
#
# DUZEROR_LIBRARY names the built library (duZeror10.so for Tcl 8,
# tcl9duZeror10.so for Tcl 9, run by that Tcl's tclsh); TCLLIBPATH must reach
# its pkgIndex.tcl for the package require tests.  CTest sets both.  With
# DUZEROR_NO_SKIP=1 a skipped test (say, for want of the Thread package)
# counts as a failure, on every Tcl.  DUZEROR_LEAVE_OUT names test files
# (such as thread.test) that this Tcl cannot run; they are left out, named
# in the summary, and each name must be a file of this folder.
# DUZEROR_TEST_RUNNER, a command as a Tcl list, goes before each file's
# tclsh: an emulator, say "qemu-x86_64 -cpu Nehalem", then runs every file
# itself, since it would not follow the children of an all.tcl run under it.

set here [file dirname [file normalize [info script]]]
if {![info exists env(DUZEROR_LIBRARY)]} {
    puts stderr "all.tcl: set DUZEROR_LIBRARY to the built duZeror10 (Tcl 8) or tcl9duZeror10 (Tcl 9) library"
    exit 2
}
set tclsh [info nameofexecutable]
set runner {}
if {[info exists env(DUZEROR_TEST_RUNNER)]} {
    set runner $env(DUZEROR_TEST_RUNNER)
    puts "each file runs under: $runner"
}
puts "Tcl [info patchlevel] ($tclsh), library $env(DUZEROR_LIBRARY)"
set passed 0
set failed 0
set skipped 0
set broken {}
set leaveOut {}
if {[info exists env(DUZEROR_LEAVE_OUT)]} {
    set leaveOut [lsort -unique $env(DUZEROR_LEAVE_OUT)]
}
foreach name $leaveOut {
    if {![file exists [file join $here $name]]} {
        puts "DUZEROR_LEAVE_OUT names $name, which is not a test file here"
        exit 1
    }
}

foreach file [lsort [glob -directory $here *.test]] {
    set name [file tail $file]
    if {$name in $leaveOut} {
        continue
    }
    if {[catch {exec {*}$runner $tclsh $file {*}$argv 2>@1} out]} {
        # A non-zero exit from the child; its summary, if any, still counts.
    }
    puts $out
    if {[regexp {Total\s+(\d+)\s+Passed\s+(\d+)\s+Skipped\s+(\d+)\s+Failed\s+(\d+)} \
            $out -> t p s f]} {
        incr passed $p
        incr failed $f
        incr skipped $s
    } else {
        lappend broken $name
        incr failed
    }
}

if {[llength $broken]} {
    puts "files that ended without a tcltest summary: [join $broken {, }]"
}
if {$skipped > 0 && [info exists env(DUZEROR_NO_SKIP)] && $env(DUZEROR_NO_SKIP)} {
    puts "$skipped tests were skipped, and DUZEROR_NO_SKIP is set"
    incr failed $skipped
}
puts "$skipped skipped"
if {[llength $leaveOut]} {
    puts "left out (DUZEROR_LEAVE_OUT): [join $leaveOut {, }]"
}
puts "$passed passed, $failed failed"
exit [expr {($failed > 0 || $passed == 0) ? 1 : 0}]
