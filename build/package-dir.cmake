# duzeror_package_dir(<prefix> <out>): the folder that receives duZeror1.0
# under the install prefix <prefix>.  Used by the configure step for its
# message and by the install step with the prefix in force there.
#   DUZEROR_PACKAGE_DIR    set by the user: relative to the prefix or absolute;
#   DUZEROR_TCL_AUTO_PATH  tclsh's auto_path, absolute, used when it is empty:
#                          its first entry under the prefix that starts with
#                          lib, else <prefix>/lib.  Folders of one Tcl
#                          version (/usr/lib/tcl9.0) are passed over: the
#                          Tcl 8 and the Tcl 9 build share one duZeror1.0
#                          folder and one pkgIndex.tcl.
function(duzeror_package_dir prefix out)
  set(dir "${DUZEROR_PACKAGE_DIR}")
  if(dir STREQUAL "")
    set(dir lib)
    foreach(entry IN LISTS DUZEROR_TCL_AUTO_PATH)
      file(RELATIVE_PATH rel "${prefix}" "${entry}")
      if(NOT rel MATCHES "^\\.\\." AND NOT IS_ABSOLUTE "${rel}" AND rel MATCHES "^lib"
         AND NOT rel MATCHES "tcl[0-9]")
        set(dir "${rel}")
        break()
      endif()
    endforeach()
  endif()
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${prefix}/${dir}")
  endif()
  set(${out} "${dir}/duZeror1.0" PARENT_SCOPE)
endfunction()
