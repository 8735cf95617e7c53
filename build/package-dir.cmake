# duzeror_package_dir(<prefix> <out>): the package directory that receives
# duZeror1.0 when DUZEROR_PACKAGE_DIR is empty, relative to the install
# prefix <prefix>: the first entry of tclsh's auto_path (the list
# DUZEROR_TCL_AUTO_PATH) that lies under <prefix> and starts with lib, else
# lib.  Folders of one Tcl version (/usr/lib/tcl9.0) are passed over: the
# Tcl 8 and the Tcl 9 build share one duZeror1.0 folder and one
# pkgIndex.tcl.  Used by the configure step for its message and by the
# install step with the prefix in force there.
#
# The entries may come from a Windows tclsh under Wine, with backslashes
# and Wine's drive Z: for the host's root; an entry that is still no full
# path here is passed over.  tclsh gives them with symbolic links
# resolved, so the prefix is tried as given and resolved.
function(duzeror_package_dir prefix out)
  set(${out} lib PARENT_SCOPE)
  string(REPLACE "\\" "/" prefix "${prefix}")
  get_filename_component(prefix "${prefix}" ABSOLUTE)
  get_filename_component(real "${prefix}" REALPATH)
  foreach(entry IN LISTS DUZEROR_TCL_AUTO_PATH)
    string(REPLACE "\\" "/" entry "${entry}")
    if(NOT CMAKE_HOST_WIN32 AND entry MATCHES "^[Zz]:(/.*)")
      set(entry "${CMAKE_MATCH_1}")
    endif()
    if(NOT IS_ABSOLUTE "${entry}")
      continue()
    endif()
    foreach(p "${prefix}" "${real}")
      file(RELATIVE_PATH rel "${p}" "${entry}")
      if(rel MATCHES "^lib" AND NOT rel MATCHES "tcl[0-9]")
        set(${out} "${rel}" PARENT_SCOPE)
        return()
      endif()
    endforeach()
  endforeach()
endfunction()
