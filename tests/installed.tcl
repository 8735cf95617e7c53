# installed.tcl --
#
#	Uses an installed duZeror from a tclsh that finds it only through its
#	package path (TCLLIBPATH), directly and through the Safe Base:
#
#	    tclsh installed.tcl <the installed duZeror1.0 folder>
#
#	The folder must hand this Tcl its own binary.  When the other Tcl
#	major's binary sits there too, loading it must fail with an error and
#	leave no command behind.  Exits 1 after printing each failure.

lassign $argv pkgfolder
set fails 0
proc expect {what got want} {
    if {$got ne $want} {
        puts "FAIL $what: got {$got}, want {$want}"
        incr ::fails
    }
}

set ext [info sharedlibextension]
if {[package vsatisfies [package provide Tcl] 9]} {
    set own tcl9duZeror10$ext
    set other duZeror10$ext
} else {
    set own duZeror10$ext
    set other tcl9duZeror10$ext
}
expect "package require" [package require duZeror] 1.0
expect "own binary" [package ifneeded duZeror 1.0] \
    "[list load [file join $pkgfolder $own] Duzeror]\n[list package provide duZeror 1.0]"
package forget duZeror
expect "package require after package forget" [package require duZeror] 1.0
expect "product" [zorbe 12 * -3] [expr {12 * -3}]
set big [string repeat 987654321 50]
expect "long product" [zorbe $big * -$big] [expr {$big * -$big}]
expect "long sum" [zorbe [string repeat 9 500] + 1] [expr {[string repeat 9 500] + 1}]
expect "expression" [zorbe {( 1 + 2 ) * 3}] [expr {(1 + 2) * 3}]

if {[file exists [file join $pkgfolder $other]]} {
    set c [interp create]
    expect "other binary refused" \
        [list [catch {load [file join $pkgfolder $other] Duzeror $c}] \
             [llength [$c eval info commands zorbe]]] {1 0}
    interp delete $c
}

set access [list $tcl_library $pkgfolder]
if {[package vsatisfies [package provide Tcl] 9]} {
    # Tcl 9's Safe Base no longer derives auto_path from -accessPath by
    # default; it takes the safe interpreter's auto_path from -autoPath.
    set s [::safe::interpCreate -accessPath $access -autoPath $access]
} else {
    set s [::safe::interpCreate -accessPath $access]
}
expect "safe interp is safe" [interp issafe $s] 1
expect "safe package require" [$s eval {package require duZeror}] 1.0
# Division truncates towards zero (expr's rounds down).
expect "safe quotient" [$s eval {zorbe 7 / -2}] -3
expect "safe expression" [$s eval {zorbe {2 * 3 + 4 * 5}}] [expr {2 * 3 + 4 * 5}]
::safe::interpDelete $s

if {$fails} {
    exit 1
}
puts "Tcl [info patchlevel]: duZeror from [file join $pkgfolder $own],\
      directly and in a safe interpreter"
