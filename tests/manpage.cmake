# Renders the manual page with warnings on; any warning, or an empty page,
# fails.
set(ENV{MANWIDTH} 80)
set(ENV{LC_ALL} C.UTF-8)
execute_process(COMMAND ${MAN} --warnings -E UTF-8 -l ${PAGE}
                OUTPUT_VARIABLE page ERROR_VARIABLE warnings RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "man -l ${PAGE} (exit ${rc}):\n${warnings}")
endif()
foreach(section NAME SYNOPSIS DESCRIPTION EXAMPLES KEYWORDS)
  if(NOT page MATCHES "\n${section}\n")
    message(FATAL_ERROR "the rendered page has no ${section} section")
  endif()
endforeach()
