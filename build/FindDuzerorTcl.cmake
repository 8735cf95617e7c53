# FindDuzerorTcl.cmake --
#
#	Finds one Tcl, Tcl 8 or Tcl 9, and nothing else (no Tk): its tcl.h, its
#	library, its stub library and its tclsh, all of the same major version.
#
# Cache variables; set any of them to choose a file yourself:
#   TCL_INCLUDE_PATH     folder that holds tcl.h
#   TCL_LIBRARY          the Tcl library (for programs that embed Tcl)
#   TCL_STUB_LIBRARY     the stub library that an extension links
#   TCL_TCLSH            the tclsh that runs the tests
#   DUZEROR_TCL_VERSION  x.y, such as 8.6 or 9.0: look for that version's
#                        files (Debian: /usr/include/tcl9.0, libtcl9.0.so,
#                        libtclstub9.0.a, tclsh9.0).  Empty: the first tcl.h
#                        found decides the version.  Changing it in a build
#                        folder finds the four anew, except those set by hand.
#
# Results: DuzerorTcl_FOUND, TCL_MAJOR_VERSION, TCL_MINOR_VERSION and
# TCL_VERSION (x.y), read from the tcl.h found.
#
# A configuration that mixes majors (Tcl 9's tcl.h with Tcl 8's stub library,
# library or tclsh, or the reverse) is refused: such a module either does not
# build or does not load.

set(DUZEROR_TCL_VERSION "" CACHE STRING
    "Tcl version to build for, x.y such as 8.6 or 9.0 (empty: the first tcl.h found)")

set(_dz_vars TCL_INCLUDE_PATH TCL_LIBRARY TCL_STUB_LIBRARY TCL_TCLSH)

# A changed DUZEROR_TCL_VERSION drops what was found for the old one, but
# keeps a value that differs from what the search found (set by hand).
if(DEFINED _DUZEROR_TCL_VERSION_USED
   AND NOT "${_DUZEROR_TCL_VERSION_USED}" STREQUAL "${DUZEROR_TCL_VERSION}")
  foreach(_dz_var ${_dz_vars})
    if("${${_dz_var}}" STREQUAL "${_DUZEROR_FOUND_${_dz_var}}")
      unset(${_dz_var} CACHE)
    endif()
  endforeach()
endif()
set(_DUZEROR_TCL_VERSION_USED "${DUZEROR_TCL_VERSION}" CACHE INTERNAL "")

if(NOT DUZEROR_TCL_VERSION STREQUAL "" AND NOT DUZEROR_TCL_VERSION MATCHES "^[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "DUZEROR_TCL_VERSION is '${DUZEROR_TCL_VERSION}': give x.y, such as 8.6 or 9.0")
endif()

# Which of the four the search below fills in (the rest were set by hand).
foreach(_dz_var ${_dz_vars})
  if(${_dz_var})
    set(_dz_searched_${_dz_var} OFF)
  else()
    set(_dz_searched_${_dz_var} ON)
  endif()
endforeach()

# Header search: the asked version's folder first; otherwise the system's
# default (Debian's /usr/include/tcl link), then versioned folders.
if(DUZEROR_TCL_VERSION)
  set(_dz_inc_suffixes tcl${DUZEROR_TCL_VERSION})
else()
  set(_dz_inc_suffixes tcl tcl8.6 tcl9.0 tcl9.1 tcl8.7 tcl8.5 tcl8.4)
endif()
find_path(TCL_INCLUDE_PATH tcl.h PATH_SUFFIXES ${_dz_inc_suffixes}
          DOC "Folder that holds tcl.h")

unset(TCL_MAJOR_VERSION)
unset(TCL_MINOR_VERSION)
unset(TCL_VERSION)
if(TCL_INCLUDE_PATH AND EXISTS "${TCL_INCLUDE_PATH}/tcl.h")
  file(STRINGS "${TCL_INCLUDE_PATH}/tcl.h" _dz_defs
       REGEX "^#[ \t]*define[ \t]+TCL_(MAJOR|MINOR)_VERSION[ \t]+[0-9]+")
  foreach(_dz_def ${_dz_defs})
    if(_dz_def MATCHES "TCL_MAJOR_VERSION[ \t]+([0-9]+)" AND NOT DEFINED TCL_MAJOR_VERSION)
      set(TCL_MAJOR_VERSION ${CMAKE_MATCH_1})
    elseif(_dz_def MATCHES "TCL_MINOR_VERSION[ \t]+([0-9]+)" AND NOT DEFINED TCL_MINOR_VERSION)
      set(TCL_MINOR_VERSION ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(DEFINED TCL_MAJOR_VERSION AND DEFINED TCL_MINOR_VERSION)
    set(TCL_VERSION "${TCL_MAJOR_VERSION}.${TCL_MINOR_VERSION}")
  else()
    message(FATAL_ERROR "${TCL_INCLUDE_PATH}/tcl.h defines no TCL_MAJOR_VERSION and "
                        "TCL_MINOR_VERSION: set TCL_INCLUDE_PATH to a Tcl's include folder")
  endif()
  if(DUZEROR_TCL_VERSION AND NOT TCL_VERSION VERSION_EQUAL DUZEROR_TCL_VERSION)
    message(FATAL_ERROR "DUZEROR_TCL_VERSION is ${DUZEROR_TCL_VERSION}, but "
                        "TCL_INCLUDE_PATH=${TCL_INCLUDE_PATH} holds the tcl.h of Tcl ${TCL_VERSION}")
  endif()
endif()

if(DEFINED TCL_VERSION)
  # The library, the stub library and tclsh of the version found: files
  # named with the version first, beside the headers' prefix first (a Tcl
  # installed under /opt), then unversioned names.
  string(REPLACE "." "" _dz_nodot "${TCL_VERSION}")
  get_filename_component(_dz_prefix "${TCL_INCLUDE_PATH}" DIRECTORY)
  if(_dz_prefix MATCHES "/include$")
    get_filename_component(_dz_prefix "${_dz_prefix}" DIRECTORY)
  endif()
  foreach(_dz_names "tcl${TCL_VERSION};tcl${_dz_nodot}" "tcl")
    find_library(TCL_LIBRARY NAMES ${_dz_names} NAMES_PER_DIR
                 HINTS ${_dz_prefix}/lib DOC "The Tcl library")
  endforeach()
  foreach(_dz_names "tclstub${TCL_VERSION};tclstub${_dz_nodot}" "tclstub")
    find_library(TCL_STUB_LIBRARY NAMES ${_dz_names} NAMES_PER_DIR
                 HINTS ${_dz_prefix}/lib DOC "The Tcl stub library")
  endforeach()
  foreach(_dz_names "tclsh${TCL_VERSION};tclsh${_dz_nodot}" "tclsh")
    find_program(TCL_TCLSH NAMES ${_dz_names} NAMES_PER_DIR
                 HINTS ${_dz_prefix}/bin DOC "The tclsh that runs the tests")
  endforeach()
endif()

# Remember what the search itself chose (see DUZEROR_TCL_VERSION above).
foreach(_dz_var ${_dz_vars})
  if(_dz_searched_${_dz_var})
    set(_DUZEROR_FOUND_${_dz_var} "${${_dz_var}}" CACHE INTERNAL "")
  endif()
endforeach()

# The major version that a library file stands for: from its name, through
# links (libtclstub.a -> libtclstub8.6.a), else empty.  A stub library with
# no version in its name tells 8.6 and older from 8.7 and 9 by TclStubCall,
# which appeared with 8.7; with 8.7 headers it proves nothing.
function(_duzeror_lib_major out file stub)
  get_filename_component(_real "${file}" REALPATH)
  get_filename_component(_name "${_real}" NAME)
  if(_name MATCHES "^(lib)?tcl(stub)?([0-9])\\.?[0-9]+")
    set(${out} ${CMAKE_MATCH_3} PARENT_SCOPE)
    return()
  endif()
  set(${out} "" PARENT_SCOPE)
  if(stub AND NOT TCL_VERSION VERSION_EQUAL 8.7)
    file(STRINGS "${_real}" _calls REGEX "TclStubCall" LIMIT_COUNT 1)
    if(_calls)
      if(TCL_MAJOR_VERSION LESS 9)
        set(${out} 9 PARENT_SCOPE)
      endif()
    elseif(TCL_MAJOR_VERSION GREATER 8)
      set(${out} 8 PARENT_SCOPE)
    endif()
  endif()
endfunction()

set(_dz_mixed "")
if(DEFINED TCL_VERSION AND TCL_TCLSH AND TCL_STUB_LIBRARY AND TCL_LIBRARY)
  _duzeror_lib_major(_dz_stub_major "${TCL_STUB_LIBRARY}" ON)
  _duzeror_lib_major(_dz_lib_major "${TCL_LIBRARY}" OFF)
  set(_dz_script "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/duzeror_tclversion.tcl")
  file(WRITE "${_dz_script}" "puts \[info tclversion\]\n")
  execute_process(COMMAND "${TCL_TCLSH}" "${_dz_script}"
                  OUTPUT_VARIABLE _dz_sh_version OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE _dz_rc ERROR_QUIET)
  if(NOT _dz_rc EQUAL 0 OR NOT _dz_sh_version MATCHES "^([0-9]+)\\.[0-9]+$")
    message(FATAL_ERROR "TCL_TCLSH=${TCL_TCLSH} does not run a Tcl script")
  endif()
  set(_dz_sh_major ${CMAKE_MATCH_1})
  if(NOT _dz_sh_major EQUAL TCL_MAJOR_VERSION)
    string(APPEND _dz_mixed "\n  TCL_TCLSH=${TCL_TCLSH} is Tcl ${_dz_sh_version}")
  endif()
  if(_dz_stub_major AND NOT _dz_stub_major EQUAL TCL_MAJOR_VERSION)
    string(APPEND _dz_mixed "\n  TCL_STUB_LIBRARY=${TCL_STUB_LIBRARY} is for Tcl ${_dz_stub_major}")
  endif()
  if(_dz_lib_major AND NOT _dz_lib_major EQUAL TCL_MAJOR_VERSION)
    string(APPEND _dz_mixed "\n  TCL_LIBRARY=${TCL_LIBRARY} is Tcl ${_dz_lib_major}")
  endif()
endif()
if(_dz_mixed)
  message(FATAL_ERROR
    "Tcl ${TCL_MAJOR_VERSION} headers (TCL_INCLUDE_PATH=${TCL_INCLUDE_PATH}) with files "
    "of another Tcl:${_dz_mixed}\n"
    "Set TCL_INCLUDE_PATH, TCL_LIBRARY, TCL_STUB_LIBRARY and TCL_TCLSH to one Tcl, "
    "or set DUZEROR_TCL_VERSION (such as -DDUZEROR_TCL_VERSION=9.0) to find all four "
    "for one version.")
endif()

if(DUZEROR_TCL_VERSION)
  set(_dz_reason "Tcl ${DUZEROR_TCL_VERSION}'s development files were not found (Debian: tcl${DUZEROR_TCL_VERSION}-dev). For a Tcl elsewhere set TCL_INCLUDE_PATH, TCL_LIBRARY, TCL_STUB_LIBRARY and TCL_TCLSH")
else()
  set(_dz_reason "duZeror needs Tcl's development files (Debian: tcl-dev, or tcl9.0-dev with -DDUZEROR_TCL_VERSION=9.0). For a Tcl elsewhere set TCL_INCLUDE_PATH, TCL_LIBRARY, TCL_STUB_LIBRARY and TCL_TCLSH")
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(DuzerorTcl
  REQUIRED_VARS TCL_INCLUDE_PATH TCL_STUB_LIBRARY TCL_LIBRARY TCL_TCLSH
  VERSION_VAR TCL_VERSION
  REASON_FAILURE_MESSAGE "${_dz_reason}")
