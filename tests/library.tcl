# The library under test, for all.tcl and for each test file: tcltest with
# one more option, -library FILE.  Left out, it is this Tcl's binary in the
# current folder (duZeror10.so for Tcl 8, tcl9duZeror10.so for Tcl 9, the
# names of the build folder), which is where `make test` runs.  all.tcl
# hands its resolved path on to every file that it runs.

package require tcltest 2
namespace eval ::tcltest {
    Option -library {} {
        The duZeror library to test; default: this Tcl's binary in the
        current folder.
    } AcceptAll
}

# The full path of the library under test; an error naming the file when
# it is missing.
proc libraryUnderTest {} {
    set lib [::tcltest::configure -library]
    if {$lib eq ""} {
        set name duZeror10
        if {[package vsatisfies [package provide Tcl] 9]} {
            set name tcl9duZeror10
        }
        set lib [file join [pwd] $name[info sharedlibextension]]
    }
    set lib [file normalize $lib]
    if {![file isfile $lib]} {
        return -code error "no library $lib to test: run the tests in the\
            build folder, or name the library with -library FILE"
    }
    return $lib
}
