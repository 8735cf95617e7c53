# windows-zip.cmake --
#
#	Makes the zip for Windows users: a folder duZeror1.0 holding the DLLs
#	for Tcl 8 and Tcl 9 (stripped), the one pkgIndex.tcl, the manual
#	page as HTML, LICENSE and a read-me on installing it (README.txt), to
#	be unpacked into any folder on a tclsh's auto_path.  Run by the
#	windows_zip target:
#	  cmake -DZIP=<zip> -DSTAGE=<folder> -DINDEX=<pkgIndex.tcl>
#	        -DDLL=<dll> -DOTHER_DLL=<dll> -DPAGE=<zorbe.n> -DGROFF=<groff>
#	        -DSTRIP=<strip> -DZIP_PROGRAM=<zip> -DLICENSE=<file> -DREADME=<file>
#	        -DSOURCE_DIR=<source tree> -P windows-zip.cmake
#
#	One commit gives the same bytes: the HTML page without groff's date,
#	every entry in a fixed order with the mode 644 and one time (and no
#	other attribute), that of
#	SOURCE_DATE_EPOCH when it is set, else of the source tree's last git
#	commit, else 1 January 1980.

set(DLLS "${DLL}" "${OTHER_DLL}")
foreach(dll IN LISTS DLLS)
  if(NOT EXISTS "${dll}")
    message(FATAL_ERROR "${dll} is missing: the zip holds the DLLs of both Tcl majors. "
                        "Build the other Tcl's DLL in another build folder and name that "
                        "folder with -DDUZEROR_OTHER_BUILD=<folder>.")
  endif()
endforeach()
if(NOT GROFF)
  message(FATAL_ERROR "groff is missing (it turns the manual page into HTML); "
                      "install the Debian package groff")
endif()
if(NOT ZIP_PROGRAM)
  message(FATAL_ERROR "zip is missing (it writes the zip); install the Debian package zip")
endif()
if(NOT STRIP)
  message(FATAL_ERROR "no strip program for the DLLs (CMAKE_STRIP; Debian: binutils-mingw-w64-x86-64)")
endif()

set(folder "${STAGE}/duZeror1.0")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${folder}")
file(COPY ${DLLS} "${INDEX}" "${LICENSE}" DESTINATION "${folder}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(READ "${README}" text)
file(WRITE "${folder}/README.txt" "${text}")
foreach(dll IN LISTS DLLS)
  get_filename_component(name "${dll}" NAME)
  # binutils writes the time of the strip into the PE header, or that of
  # SOURCE_DATE_EPOCH: none, as the linker left it.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env SOURCE_DATE_EPOCH=0
                          "${STRIP}" --strip-all "${folder}/${name}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${STRIP} ${name} failed (exit ${rc})")
  endif()
endforeach()
execute_process(COMMAND "${GROFF}" -Thtml -man -ww "${PAGE}"
                OUTPUT_VARIABLE html ERROR_VARIABLE warnings RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -Thtml ${PAGE} (exit ${rc}):\n${warnings}")
endif()
string(REGEX REPLACE "<!-- CreationDate: [^\n]*-->\n" "" html "${html}")
file(WRITE "${folder}/zorbe.html" "${html}")

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
else()
  execute_process(COMMAND git -C "${SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc ERROR_QUIET)
  if(NOT rc EQUAL 0 OR NOT epoch MATCHES "^[0-9]+$")
    set(epoch 315532800)
  endif()
endif()
# Info-ZIP's zip with -X stores no uid, gid or access time, only each
# file's modification time, in local time: UTC here.  The files get the
# chosen time first.
file(GLOB entries RELATIVE "${STAGE}" "${folder}/*")
list(SORT entries)
execute_process(COMMAND touch -d "@${epoch}" ${entries}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "touch -d @${epoch} failed in ${STAGE}")
endif()
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${ZIP_PROGRAM}" -X -9 -q "${ZIP}" ${entries}
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${ZIP_PROGRAM} could not write ${ZIP}")
endif()
string(REPLACE "duZeror1.0/" "" names "${entries}")
string(REPLACE ";" ", " names "${names}")
message(STATUS "${ZIP}: duZeror1.0/ with ${names} (time @${epoch})")
