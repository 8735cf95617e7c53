# Runs the *.test files of this folder through tcltest's runAllTests, each
# in its own tclsh (or all in this one with -singleproc 1), and exits
# non-zero when a test failed, a file ended with an error or without its
# summary, or no test passed.
#
#   tclsh tests/all.tcl ?-library FILE? ?tcltest option value ...?
#
# tcltest's options mean what they mean in Tcl's own suite: -file and
# -notfile pick the files, -match and -skip the tests, -verbose, -tmpdir,
# -singleproc, -constraints and the rest.  -library names the library under
# test (tests/library.tcl); by default it is this Tcl's binary in the
# current folder, so that a run from the build folder needs no option.
#
# Two variables serve the CI legs.  With DUZEROR_NO_SKIP=1 a test skipped
# for want of a constraint (say, the Thread package) counts as a failure;
# the tests that -match, -skip or -file leave out do not.
# DUZEROR_TEST_RUNNER, a command as a Tcl list, goes before each file's
# tclsh: an emulator, say "qemu-x86_64 -cpu Nehalem", then runs every file
# itself, since it would not follow the children of an all.tcl run under it.

set here [file dirname [file normalize [info script]]]
source [file join $here library.tcl]
namespace import ::tcltest::*
configure -testdir $here {*}$argv
# The resolved path goes to every file, which may run in another folder.
configure -library [libraryUnderTest]
puts "Tcl [info patchlevel] ([info nameofexecutable]), library [configure -library]"

set shell [interpreter]
set runnerScript ""
if {[info exists env(DUZEROR_TEST_RUNNER)] && [llength $env(DUZEROR_TEST_RUNNER)]} {
    # runAllTests starts one program per file: a script that starts the
    # runner with this tclsh.
    puts "each file runs under: $env(DUZEROR_TEST_RUNNER)"
    set words {}
    foreach w [concat $env(DUZEROR_TEST_RUNNER) [list $shell]] {
        lappend words '[string map {' '\\''} $w]'
    }
    set runnerScript [file join [temporaryDirectory] duzeror-runner-[pid].sh]
    set f [open $runnerScript w]
    puts $f "#!/bin/sh\nexec [join $words] \"\$@\""
    close $f
    file attributes $runnerScript -permissions 0755
    set shell $runnerScript
}

# Wine now and then fails to start a program that starts the next time
# ("couldn't execute ...: invalid argument"), and runAllTests would count
# the whole file as an error.  Its pipe is opened again, twice at most,
# after a pause and a line that says so; any other failure, and a third
# failed start, stays the error it was.  runAllTests calls open from
# tcltest's namespace, so this wrapper is the one it finds.
proc ::tcltest::open {name args} {
    for {set try 1} {1} {incr try} {
        if {![catch {::open $name {*}$args} result opts]} {
            return $result
        }
        if {$try == 3 || [string index $name 0] ne "|"
                || ![string match "couldn't execute *" $result]} {
            dict incr opts -level
            return -options $opts $result
        }
        puts [outputChannel] "could not start a tclsh ($result); starting it again"
        flush [outputChannel]
        after 2000
    }
}

# What the closing summary counts, taken before cleanupTests resets it;
# each file's summary line in a child adds once to numTests(Total).
set summaries 0
trace add variable ::tcltest::numTests(Total) write {apply {args {incr ::summaries}}}
proc ::tcltest::cleanupTestsHook {} {
    variable numTests
    variable numTestFiles
    variable skippedBecause
    if {![uplevel 1 {set calledFromAllFile}]} {
        return
    }
    set constraints {}
    foreach {c n} [array get skippedBecause] {
        if {![string match userSpecified* $c]} {
            lappend constraints $c
        }
    }
    set ::final [list $numTests(Passed) $numTests(Failed) $numTests(Skipped) \
        $numTestFiles $::summaries [lsort $constraints]]
}

set failed [runAllTests $shell]
if {$runnerScript ne ""} {
    file delete $runnerScript
}
lassign $::final passed failures skipped files summaries constraints
if {![singleProcess] && $summaries != $files} {
    puts "[expr {$files - $summaries}] of $files test files ended without a tcltest summary"
    set failed 1
}
if {[llength $constraints] && [info exists env(DUZEROR_NO_SKIP)] && $env(DUZEROR_NO_SKIP)} {
    puts "tests were skipped for want of [join $constraints {, }], and DUZEROR_NO_SKIP is set"
    set failed 1
}
puts "$passed passed, $failures failed, $skipped skipped"
exit [expr {($failed || $passed == 0) ? 1 : 0}]
