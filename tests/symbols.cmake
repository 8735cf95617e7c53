# Checks that the module exports Duzeror_Init and Duzeror_SafeInit only,
# reaches Tcl through the stub table alone, and needs no C++ runtime.
find_program(NM nm REQUIRED)
find_program(READELF readelf REQUIRED)

execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE defined RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[ \t][A-Za-z][ \t][^\n]+" entries "${defined}")
set(exported "")
foreach(e ${entries})
  string(REGEX REPLACE "^[ \t]([A-Za-z])[ \t]+" "\\1 " e "${e}")
  # Only code and data symbols count; the linker's own markers are absolute.
  if(e MATCHES "^[TDBRVWtdbr] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT exported)
if(NOT exported STREQUAL "Duzeror_Init;Duzeror_SafeInit")
  message(FATAL_ERROR "exported symbols are '${exported}', expected Duzeror_Init;Duzeror_SafeInit")
endif()

execute_process(COMMAND ${NM} -D --undefined-only ${MODULE} OUTPUT_VARIABLE undefined)
if(undefined MATCHES "(^|[ \t\n])(Tcl_[A-Za-z_]+)")
  message(FATAL_ERROR "the module calls ${CMAKE_MATCH_2} directly instead of through the stub table")
endif()
if(undefined MATCHES "(_Z[A-Za-z0-9_]+|__cxa_(throw|begin_catch|end_catch|allocate_exception|guard_acquire|pure_virtual)|__gxx_personality_v0)")
  message(FATAL_ERROR "the module depends on the C++ runtime: ${CMAKE_MATCH_1}")
endif()

execute_process(COMMAND ${READELF} -d ${MODULE} OUTPUT_VARIABLE dynamic)
if(dynamic MATCHES "libstdc\\+\\+|libtcl")
  message(FATAL_ERROR "the module links libstdc++ or libtcl:\n${dynamic}")
endif()
message(STATUS "exports: ${exported}; no direct Tcl_ calls")
