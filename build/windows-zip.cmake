# windows-zip.cmake --
#
#	Makes the zip for Windows users: a folder duZeror1.0 holding the DLLs
#	for Tcl 8 and Tcl 9, the one pkgIndex.tcl and the manual page as HTML,
#	to be unpacked into any folder on a tclsh's auto_path.  Run by the
#	windows_zip target:
#	  cmake -DZIP=<zip> -DSTAGE=<folder> -DINDEX=<pkgIndex.tcl>
#	        -DDLL=<dll> -DOTHER_DLL=<dll> -DPAGE=<zorbe.n> -DGROFF=<groff>
#	        -P windows-zip.cmake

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

file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}/duZeror1.0")
file(COPY ${DLLS} "${INDEX}" DESTINATION "${STAGE}/duZeror1.0")
execute_process(COMMAND "${GROFF}" -Thtml -man -ww "${PAGE}"
                OUTPUT_FILE "${STAGE}/duZeror1.0/zorbe.html"
                ERROR_VARIABLE warnings RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff -Thtml ${PAGE} (exit ${rc}):\n${warnings}")
endif()
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip duZeror1.0
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not write ${ZIP}")
endif()
get_filename_component(dll "${DLL}" NAME)
get_filename_component(other "${OTHER_DLL}" NAME)
message(STATUS "${ZIP}: duZeror1.0/ with ${dll}, ${other}, pkgIndex.tcl and zorbe.html")
