# Checks that the module exports Duzeror_Init and Duzeror_SafeInit only,
# reaches Tcl through the stub table alone, and needs no C++ runtime.
#   cmake -DMODULE=<module> [-DOBJDUMP=<objdump>] [-DNM=<nm> -DREADELF=<readelf>] -P symbols.cmake
# A Windows DLL is read with OBJDUMP (objdump -p: its export and import
# tables); it may import from KERNEL32.dll and msvcrt.dll only, the DLLs
# that every mingw-w64 program uses.
if(MODULE MATCHES "\\.[dD][lL][lL]$")
  if(NOT OBJDUMP)
    find_program(OBJDUMP NAMES x86_64-w64-mingw32-objdump objdump REQUIRED)
  endif()
  execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE pe RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p failed on ${MODULE}")
  endif()
  # Exports: the rows "[   0] Name" of the name pointer table.
  set(exported "")
  if(pe MATCHES "\\[Ordinal/Name Pointer\\] Table[^\n]*\n(([ \t]+\\[[ 0-9]+\\][^\n]*\n)*)")
    # (Brackets would group a CMake list's elements: only the names stay.)
    string(REGEX REPLACE "[ \t]+\\[[ 0-9]+\\][ \t]+([^\n]+)\n" "\\1;" exported "${CMAKE_MATCH_1}")
    string(REGEX REPLACE ";$" "" exported "${exported}")
  endif()
  list(SORT exported)
  if(NOT exported STREQUAL "Duzeror_Init;Duzeror_SafeInit")
    message(FATAL_ERROR "exported symbols are '${exported}', expected Duzeror_Init;Duzeror_SafeInit")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${pe}")
  list(TRANSFORM dlls REPLACE "^DLL Name: " "")
  list(TRANSFORM dlls TOLOWER)
  list(SORT dlls)
  if(NOT dlls STREQUAL "kernel32.dll;msvcrt.dll")
    message(FATAL_ERROR "the DLL imports from '${dlls}', expected kernel32.dll;msvcrt.dll "
                        "(no Tcl DLL: the stub table; no C++ or GCC runtime DLL)")
  endif()
  message(STATUS "exports: ${exported}; imports from ${dlls} only")
  return()
endif()

# NM and READELF come from the build (the target's own, when cross-building).
if(NOT NM)
  find_program(NM nm REQUIRED)
endif()
if(NOT READELF)
  find_program(READELF readelf REQUIRED)
endif()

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
