# FindDuzerorTcl.cmake --
#
#	Finds one Tcl, Tcl 8 or Tcl 9, through its tclConfig.sh, as Tcl
#	extensions do (no Tk).  That one file, written by Tcl's own build,
#	names the version, the headers, the stub library and the library of
#	one Tcl; its prefix holds the tclsh of that version.  The file is read
#	as data, never run, so that a Tcl built for another system (a Windows
#	Tcl for a cross build) serves as well as the host's.
#
# Settings (cache variables):
#   DUZEROR_TCL_CONFIG_DIR  the folder of the tclConfig.sh to use, as
#                           configure's --with-tcl (Debian: /usr/lib/tcl8.6,
#                           /usr/lib/tcl9.0).  Empty: search, see below.
#   DUZEROR_TCL_VERSION     x.y, such as 8.6 or 9.0: search for the
#                           tclConfig.sh of that version.  Empty: the
#                           system's default Tcl (Debian: tcl-dev's).
#   TCL_INCLUDE_PATH, TCL_LIBRARY, TCL_STUB_LIBRARY, TCL_TCLSH
#                           a file or folder of your own instead of the one
#                           that tclConfig.sh gives.  Empty: tclConfig.sh's.
#
# The search looks under each prefix of CMAKE_PREFIX_PATH, then under
# CMake's system prefixes (/usr/local, /usr, ...; for a cross build only
# under CMAKE_PREFIX_PATH and CMAKE_FIND_ROOT_PATH), in
#   lib/<multiarch> and lib             the default Tcl (without a version),
#                                       or a Tcl of the version asked for;
#   lib/<multiarch>/tclX.Y, lib/tclX.Y  the version asked for, else 8.6,
#                                       9.0 and other releases in turn.
# It takes the first tclConfig.sh whose version fits.  A build folder then
# keeps that one: when a later configure's search would find another (a
# Tcl installed since), it says so, names the option that picks that one,
# and stays with its own; asking for another Tcl through the settings
# above, or losing the kept tclConfig.sh, chooses anew, and says so.  The
# tcl.h used must be of the tclConfig.sh's version: a mix stops the
# configure step.
#
# Results: DuzerorTcl_FOUND; TCL_CONFIG_FILE, the file read; TCL_VERSION
# (x.y), TCL_MAJOR_VERSION and TCL_MINOR_VERSION; TCL_INCLUDE_PATH (the
# folders of the headers), TCL_LIBRARY, TCL_STUB_LIBRARY and TCL_TCLSH as
# full paths.

set(DUZEROR_TCL_CONFIG_DIR "" CACHE PATH
    "Folder of the tclConfig.sh to build against, as --with-tcl (empty: search)")
set(DUZEROR_TCL_VERSION "" CACHE STRING
    "Tcl version to build for, x.y such as 8.6 or 9.0 (empty: the default Tcl)")
set(TCL_INCLUDE_PATH "" CACHE PATH "Folder of tcl.h (empty: from tclConfig.sh)")
set(TCL_LIBRARY "" CACHE FILEPATH "The Tcl library (empty: from tclConfig.sh)")
set(TCL_STUB_LIBRARY "" CACHE FILEPATH "The Tcl stub library (empty: from tclConfig.sh)")
set(TCL_TCLSH "" CACHE FILEPATH "The tclsh that runs the tests (empty: from tclConfig.sh)")

if(NOT DUZEROR_TCL_VERSION STREQUAL "" AND NOT DUZEROR_TCL_VERSION MATCHES "^[0-9]+\\.[0-9]+$")
  message(FATAL_ERROR "DUZEROR_TCL_VERSION is '${DUZEROR_TCL_VERSION}': give x.y, such as 8.6 or 9.0")
endif()

# _duzeror_read_tcl_config(<file>): sets TCLCONF_<NAME> to the value of each
# assignment NAME='value' (or "value", or value) in <file> that duZeror
# uses, with ${NAME} references to earlier ones replaced.  A file that only
# sources another, as Debian's /usr/lib/tcl8.6/tclConfig.sh sources
# /usr/lib/`dpkg-architecture -qDEB_HOST_MULTIARCH`/tcl8.6/tclConfig.sh, is
# followed to that one; TCLCONF_FILE names the file that was read.
macro(_duzeror_read_tcl_config file)
  set(TCLCONF_FILE "${file}")
  set(_dz_names VERSION MAJOR_VERSION MINOR_VERSION PREFIX EXEC_PREFIX INCLUDE_SPEC
      LIB_FILE LIB_SPEC STUB_LIB_FILE STUB_LIB_SPEC STUB_LIB_PATH)
  foreach(_dz_name ${_dz_names})
    unset(TCLCONF_TCL_${_dz_name})
  endforeach()
  string(REPLACE ";" "|" _dz_alt "${_dz_names}")
  file(STRINGS "${file}" _dz_lines REGEX "^TCL_(${_dz_alt})=")
  if(NOT _dz_lines)
    file(STRINGS "${file}" _dz_sourced REGEX "^\\.[ \t]+[^ \t]" LIMIT_COUNT 1)
    if(_dz_sourced MATCHES "^\\.[ \t]+(.*[^ \t])")
      set(_dz_next "${CMAKE_MATCH_1}")
      foreach(_dz_cmd "`dpkg-architecture -qDEB_HOST_MULTIARCH`" "$(dpkg-architecture -qDEB_HOST_MULTIARCH)")
        string(REPLACE "${_dz_cmd}" "${CMAKE_LIBRARY_ARCHITECTURE}" _dz_next "${_dz_next}")
      endforeach()
      if(EXISTS "${_dz_next}")
        set(TCLCONF_FILE "${_dz_next}")
        file(STRINGS "${_dz_next}" _dz_lines REGEX "^TCL_(${_dz_alt})=")
      endif()
    endif()
  endif()
  foreach(_dz_line IN LISTS _dz_lines)
    # One MATCHES per if(): a condition evaluates all of its MATCHES, and
    # the last one sets CMAKE_MATCH_<n>.
    if(_dz_line MATCHES "^([A-Z_]+)='(.*)'[ \t]*$")
    elseif(_dz_line MATCHES "^([A-Z_]+)=\"(.*)\"[ \t]*$")
    elseif(NOT _dz_line MATCHES "^([A-Z_]+)=([^ \t]*)")
      continue()
    endif()
    set(_dz_name "${CMAKE_MATCH_1}")
    set(_dz_value "${CMAKE_MATCH_2}")
    string(REGEX MATCHALL "\\$\\{[A-Z_]+\\}" _dz_refs "${_dz_value}")
    foreach(_dz_ref IN LISTS _dz_refs)
      string(REGEX REPLACE "^\\$\\{(.*)\\}$" "TCLCONF_\\1" _dz_var "${_dz_ref}")
      string(REPLACE "${_dz_ref}" "${${_dz_var}}" _dz_value "${_dz_value}")
    endforeach()
    if(NOT DEFINED TCLCONF_${_dz_name})
      set(TCLCONF_${_dz_name} "${_dz_value}")
    endif()
  endforeach()
endmacro()

# _duzeror_tcl_lib(<out> <flags> <file>): the library that link flags such
# as "-L/usr/lib/x86_64-linux-gnu -ltcl8.6" (a TCL_*LIB_SPEC) stand for:
# <file> (the TCL_*LIB_FILE name) in one of their -L folders, else a -l name
# with this platform's library prefixes and suffixes there, else a file
# named in the flags themselves.  Empty when none exists.
function(_duzeror_tcl_lib out flags file)
  separate_arguments(words UNIX_COMMAND "${flags}")
  set(dirs "")
  set(names "")
  set(paths "")
  foreach(word IN LISTS words)
    if(word MATCHES "^-L(.+)")
      list(APPEND dirs "${CMAKE_MATCH_1}")
    elseif(word MATCHES "^-l(.+)")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(NOT word MATCHES "^-")
      list(APPEND paths "${word}")
    endif()
  endforeach()
  if(NOT dirs)
    set(dirs "${TCLCONF_TCL_EXEC_PREFIX}/lib")
  endif()
  set(candidates "")
  foreach(dir IN LISTS dirs)
    if(NOT file STREQUAL "")
      list(APPEND candidates "${dir}/${file}")
    endif()
    foreach(name IN LISTS names)
      foreach(pre IN LISTS CMAKE_FIND_LIBRARY_PREFIXES ITEMS "")
        foreach(suf IN LISTS CMAKE_FIND_LIBRARY_SUFFIXES)
          list(APPEND candidates "${dir}/${pre}${name}${suf}")
        endforeach()
      endforeach()
    endforeach()
  endforeach()
  foreach(candidate IN LISTS candidates paths)
    if(EXISTS "${candidate}" AND NOT IS_DIRECTORY "${candidate}")
      set(${out} "${candidate}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

# Which tclConfig.sh: the one named, or the first that the search finds.
unset(TCL_CONFIG_FILE)
set(_dz_tried "")
if(NOT DUZEROR_TCL_CONFIG_DIR STREQUAL "")
  set(_dz_dir "${DUZEROR_TCL_CONFIG_DIR}")
  if(_dz_dir MATCHES "/tclConfig\\.sh$")
    get_filename_component(_dz_dir "${_dz_dir}" DIRECTORY)
  endif()
  if(NOT EXISTS "${_dz_dir}/tclConfig.sh")
    message(FATAL_ERROR "DUZEROR_TCL_CONFIG_DIR is ${DUZEROR_TCL_CONFIG_DIR}, which holds no "
      "tclConfig.sh.  Give the folder of a Tcl's tclConfig.sh (Debian: /usr/lib/tcl8.6 from "
      "tcl8.6-dev, /usr/lib/tcl9.0 from tcl9.0-dev; a Tcl built from source: <prefix>/lib).")
  endif()
  _duzeror_read_tcl_config("${_dz_dir}/tclConfig.sh")
  if(NOT DEFINED TCLCONF_TCL_VERSION)
    message(FATAL_ERROR "${_dz_dir}/tclConfig.sh sets no TCL_VERSION: it is not a Tcl's tclConfig.sh")
  endif()
  if(DUZEROR_TCL_VERSION AND NOT TCLCONF_TCL_VERSION VERSION_EQUAL DUZEROR_TCL_VERSION)
    message(FATAL_ERROR "DUZEROR_TCL_VERSION is ${DUZEROR_TCL_VERSION}, but "
      "DUZEROR_TCL_CONFIG_DIR=${DUZEROR_TCL_CONFIG_DIR} holds the tclConfig.sh of Tcl ${TCLCONF_TCL_VERSION}")
  endif()
  set(TCL_CONFIG_FILE "${TCLCONF_FILE}")
else()
  if(CMAKE_CROSSCOMPILING)
    set(_dz_prefixes ${CMAKE_PREFIX_PATH} ${CMAKE_FIND_ROOT_PATH})
  else()
    set(_dz_prefixes ${CMAKE_PREFIX_PATH} ${CMAKE_SYSTEM_PREFIX_PATH})
  endif()
  if(DUZEROR_TCL_VERSION)
    set(_dz_versions ${DUZEROR_TCL_VERSION})
  else()
    set(_dz_versions 8.6 9.0 9.1 8.7 8.5 8.4)
  endif()
  set(_dz_subdirs "")
  foreach(_dz_sub "" ${_dz_versions})
    if(NOT _dz_sub STREQUAL "")
      set(_dz_sub "/tcl${_dz_sub}")
    endif()
    if(CMAKE_LIBRARY_ARCHITECTURE)
      list(APPEND _dz_subdirs "lib/${CMAKE_LIBRARY_ARCHITECTURE}${_dz_sub}")
    endif()
    list(APPEND _dz_subdirs "lib${_dz_sub}")
  endforeach()
  string(REGEX REPLACE "/+(;|$)" "\\1" _dz_prefixes "${_dz_prefixes}")
  list(REMOVE_DUPLICATES _dz_prefixes)
  set(_dz_seen "")
  foreach(_dz_prefix IN LISTS _dz_prefixes)
    foreach(_dz_sub IN LISTS _dz_subdirs)
      set(_dz_file "${_dz_prefix}/${_dz_sub}/tclConfig.sh")
      get_filename_component(_dz_real "${_dz_file}" REALPATH)
      if(NOT EXISTS "${_dz_file}" OR _dz_real IN_LIST _dz_seen)
        continue()
      endif()
      list(APPEND _dz_seen "${_dz_real}")
      _duzeror_read_tcl_config("${_dz_file}")
      if(DEFINED TCLCONF_TCL_VERSION AND (NOT DUZEROR_TCL_VERSION
                                          OR TCLCONF_TCL_VERSION VERSION_EQUAL DUZEROR_TCL_VERSION))
        set(TCL_CONFIG_FILE "${TCLCONF_FILE}")
        break()
      endif()
      list(APPEND _dz_tried "${_dz_file} (Tcl ${TCLCONF_TCL_VERSION})")
    endforeach()
    if(DEFINED TCL_CONFIG_FILE)
      break()
    endif()
  endforeach()
endif()

# A build folder keeps the Tcl that its first configure chose: a Tcl
# installed later, which the search would now find first, does not take
# its place unnoticed (the binary's name, the tests and the install follow
# the Tcl).  What was asked for (DUZEROR_TCL_CONFIG_DIR,
# DUZEROR_TCL_VERSION) is kept with it; asking for something else chooses
# anew, and so does a kept tclConfig.sh that is gone.
set(_dz_request "DUZEROR_TCL_CONFIG_DIR=${DUZEROR_TCL_CONFIG_DIR} DUZEROR_TCL_VERSION=${DUZEROR_TCL_VERSION}")
if(NOT "$CACHE{DUZEROR_TCL_KEPT_CONFIG}" STREQUAL "")
  set(_dz_kept "Tcl ${DUZEROR_TCL_KEPT_VERSION} from ${DUZEROR_TCL_KEPT_CONFIG}")
  if(DEFINED TCL_CONFIG_FILE)
    set(_dz_now "Tcl ${TCLCONF_TCL_VERSION} from ${TCL_CONFIG_FILE}")
    get_filename_component(_dz_now_dir "${TCL_CONFIG_FILE}" DIRECTORY)
  else()
    set(_dz_now "no Tcl")
  endif()
  if(DUZEROR_TCL_KEPT_REQUEST STREQUAL _dz_request AND EXISTS "${DUZEROR_TCL_KEPT_CONFIG}")
    if(NOT "${TCL_CONFIG_FILE}" STREQUAL DUZEROR_TCL_KEPT_CONFIG)
      message(NOTICE "-- duZeror: this build folder keeps ${_dz_kept}, which its first "
        "configure chose; the search would now choose ${_dz_now}.  To build for another Tcl, "
        "name it: -DDUZEROR_TCL_VERSION=<x.y> or -DDUZEROR_TCL_CONFIG_DIR=<folder of its "
        "tclConfig.sh> (here: -DDUZEROR_TCL_CONFIG_DIR=${_dz_now_dir}), or use a new build folder.")
      _duzeror_read_tcl_config("${DUZEROR_TCL_KEPT_CONFIG}")
      set(TCL_CONFIG_FILE "${DUZEROR_TCL_KEPT_CONFIG}")
    endif()
  elseif(NOT "${TCL_CONFIG_FILE}" STREQUAL DUZEROR_TCL_KEPT_CONFIG)
    if(NOT EXISTS "${DUZEROR_TCL_KEPT_CONFIG}")
      set(_dz_why "${DUZEROR_TCL_KEPT_CONFIG} is gone")
    else()
      set(_dz_why "${_dz_request} asks for it")
    endif()
    message(NOTICE "-- duZeror: this build folder changes from ${_dz_kept} to ${_dz_now}: ${_dz_why}")
  endif()
endif()

unset(TCL_VERSION)
unset(TCL_MAJOR_VERSION)
unset(TCL_MINOR_VERSION)
set(_dz_reason "")
if(DEFINED TCL_CONFIG_FILE)
  set(TCL_VERSION "${TCLCONF_TCL_VERSION}")
  if(TCL_VERSION MATCHES "^([0-9]+)\\.([0-9]+)")
    set(TCL_MAJOR_VERSION ${CMAKE_MATCH_1})
    set(TCL_MINOR_VERSION ${CMAKE_MATCH_2})
  else()
    message(FATAL_ERROR "${TCL_CONFIG_FILE} gives TCL_VERSION='${TCL_VERSION}', not x.y")
  endif()
  string(REPLACE "." "" _dz_nodot "${TCL_VERSION}")

  # Each file from tclConfig.sh unless set by hand.  The effective values
  # are normal variables: the cache keeps only what was set by hand.
  if(TCL_INCLUDE_PATH STREQUAL "")
    string(REGEX MATCHALL "-I[^ \t]+" _dz_incs "${TCLCONF_TCL_INCLUDE_SPEC}")
    string(REGEX REPLACE "(^|;)-I" "\\1" _dz_incs "${_dz_incs}")
    if(NOT _dz_incs)
      set(_dz_incs "${TCLCONF_TCL_PREFIX}/include")
    endif()
    set(TCL_INCLUDE_PATH "")
    foreach(_dz_inc IN LISTS _dz_incs)
      if(EXISTS "${_dz_inc}/tcl.h")
        set(TCL_INCLUDE_PATH "${_dz_incs}")
      endif()
    endforeach()
  endif()
  if(TCL_STUB_LIBRARY STREQUAL "")
    if(EXISTS "${TCLCONF_TCL_STUB_LIB_PATH}")
      set(TCL_STUB_LIBRARY "${TCLCONF_TCL_STUB_LIB_PATH}")
    else()
      _duzeror_tcl_lib(TCL_STUB_LIBRARY "${TCLCONF_TCL_STUB_LIB_SPEC}" "${TCLCONF_TCL_STUB_LIB_FILE}")
    endif()
  endif()
  if(TCL_LIBRARY STREQUAL "")
    _duzeror_tcl_lib(TCL_LIBRARY "${TCLCONF_TCL_LIB_SPEC}" "${TCLCONF_TCL_LIB_FILE}")
  endif()
  if(TCL_TCLSH STREQUAL "")
    # Never a bare "tclsh": that may be another version's.
    foreach(_dz_dir "${TCLCONF_TCL_EXEC_PREFIX}/bin" "${TCLCONF_TCL_PREFIX}/bin")
      foreach(_dz_name tclsh${TCL_VERSION} tclsh${_dz_nodot} tclsh${_dz_nodot}t)
        set(_dz_file "${_dz_dir}/${_dz_name}${CMAKE_EXECUTABLE_SUFFIX}")
        if(TCL_TCLSH STREQUAL "" AND EXISTS "${_dz_file}")
          set(TCL_TCLSH "${_dz_file}")
        endif()
      endforeach()
    endforeach()
  endif()

  # The binary is compiled for, and named for, the Tcl of the tcl.h it
  # includes: that must be the tclConfig.sh's, whichever of them was set
  # by hand.
  foreach(_dz_inc IN LISTS TCL_INCLUDE_PATH)
    if(EXISTS "${_dz_inc}/tcl.h")
      file(STRINGS "${_dz_inc}/tcl.h" _dz_defines
           REGEX "^#[ \t]*define[ \t]+TCL_(MAJOR|MINOR)_VERSION[ \t]+[0-9]+")
      unset(_dz_h_MAJOR)
      unset(_dz_h_MINOR)
      foreach(_dz_define IN LISTS _dz_defines)
        if(_dz_define MATCHES "TCL_(MAJOR|MINOR)_VERSION[ \t]+([0-9]+)")
          if(NOT DEFINED _dz_h_${CMAKE_MATCH_1})
            set(_dz_h_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
          endif()
        endif()
      endforeach()
      set(_dz_h_version "${_dz_h_MAJOR}.${_dz_h_MINOR}")
      if(NOT _dz_h_version MATCHES "^[0-9]+\\.[0-9]+$")
        message(FATAL_ERROR "${_dz_inc}/tcl.h defines no TCL_MAJOR_VERSION and "
          "TCL_MINOR_VERSION: it is not a Tcl's tcl.h")
      endif()
      if(NOT _dz_h_version VERSION_EQUAL TCL_VERSION)
        message(FATAL_ERROR "${_dz_inc}/tcl.h is Tcl ${_dz_h_version}'s, but "
          "${TCL_CONFIG_FILE} is Tcl ${TCL_VERSION}'s: the binary would be compiled for the one "
          "and named and tested for the other.  Give the headers and the tclConfig.sh of one Tcl "
          "(TCL_INCLUDE_PATH is '$CACHE{TCL_INCLUDE_PATH}', DUZEROR_TCL_CONFIG_DIR "
          "'${DUZEROR_TCL_CONFIG_DIR}'; empty means found).")
      endif()
      break()
    endif()
  endforeach()

  set(_dz_missing "")
  foreach(_dz_var TCL_INCLUDE_PATH TCL_STUB_LIBRARY TCL_LIBRARY TCL_TCLSH)
    if(${_dz_var} STREQUAL "")
      list(APPEND _dz_missing ${_dz_var})
    endif()
  endforeach()
  if(_dz_missing)
    string(REPLACE ";" ", " _dz_missing "${_dz_missing}")
    string(CONCAT _dz_reason "${TCL_CONFIG_FILE} is Tcl ${TCL_VERSION}'s, but its files for "
           "${_dz_missing} are not there (Debian: tcl${TCL_VERSION}-dev and tcl${TCL_VERSION}); "
           "set those yourself, or DUZEROR_TCL_CONFIG_DIR to another Tcl's")
  else()
    message(STATUS "Tcl ${TCL_VERSION} from ${TCL_CONFIG_FILE}: headers ${TCL_INCLUDE_PATH}, "
                   "stub library ${TCL_STUB_LIBRARY}, library ${TCL_LIBRARY}, tclsh ${TCL_TCLSH}")
  endif()
else()
  if(DUZEROR_TCL_VERSION)
    set(_dz_what "no tclConfig.sh of Tcl ${DUZEROR_TCL_VERSION} was found (Debian: tcl${DUZEROR_TCL_VERSION}-dev)")
  else()
    string(CONCAT _dz_what "no tclConfig.sh was found: duZeror needs Tcl's development files "
           "(Debian: tcl-dev for Tcl 8.6, or tcl9.0-dev for Tcl 9.0)")
  endif()
  if(_dz_tried)
    string(REPLACE ";" ", " _dz_tried "${_dz_tried}")
    set(_dz_tried " (passed over: ${_dz_tried})")
  endif()
  string(CONCAT _dz_reason "${_dz_what}${_dz_tried}. For a Tcl elsewhere set "
         "DUZEROR_TCL_CONFIG_DIR to the folder of its tclConfig.sh (or add its prefix to CMAKE_PREFIX_PATH)")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(DuzerorTcl
  REQUIRED_VARS TCL_CONFIG_FILE TCL_INCLUDE_PATH TCL_STUB_LIBRARY TCL_LIBRARY TCL_TCLSH
  VERSION_VAR TCL_VERSION
  REASON_FAILURE_MESSAGE "${_dz_reason}")
if(DuzerorTcl_FOUND)
  set(DUZEROR_TCL_KEPT_CONFIG "${TCL_CONFIG_FILE}" CACHE INTERNAL "The tclConfig.sh this build folder uses")
  set(DUZEROR_TCL_KEPT_VERSION "${TCL_VERSION}" CACHE INTERNAL "Its Tcl version")
  set(DUZEROR_TCL_KEPT_REQUEST "${_dz_request}" CACHE INTERNAL "What was asked for when it was chosen")
endif()

# duzeror_tcl_list(<out> <item>...): the items as one Tcl list, each item
# one element however many spaces or braces it holds, for what Tcl reads as
# a list, such as TCLLIBPATH: "/my work/out" becomes {/my work/out}, which
# Tcl takes as one folder, not two.
function(duzeror_tcl_list out)
  set(words "")
  foreach(item IN LISTS ARGN)
    if(item STREQUAL "")
      set(item "{}")
    elseif(item MATCHES "[] \t\n\r{}[$;\"\\\\]")
      if(item MATCHES "[{}\\\\\n\r]")
        # Braces could not hold it: a backslash before each special character.
        string(REGEX REPLACE "([] \t{}[$;\"\\\\])" "\\\\\\1" item "${item}")
        string(REPLACE "\n" "\\n" item "${item}")
        string(REPLACE "\r" "\\r" item "${item}")
      else()
        set(item "{${item}}")
      endif()
    endif()
    string(APPEND words " ${item}")
  endforeach()
  string(SUBSTRING "${words}" 1 -1 words)
  set(${out} "${words}" PARENT_SCOPE)
endfunction()
