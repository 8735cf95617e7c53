# Prints the directories that this tclsh searches for packages, one a line.
foreach dir $auto_path {
    puts [file normalize $dir]
}
