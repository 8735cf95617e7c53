# run.cmake --
#
#	Runs the fuzzer for a bounded time; the CTest test "fuzz" calls it:
#	    cmake -DFUZZER=<zorbe_fuzz> -DSECONDS=<s> -DSEEDS=<seed folder>
#	          -DDICT=<dictionary> -DWORK=<folder> -P run.cmake
#	New inputs go to <folder>/corpus (kept between runs), crashing ones to
#	<folder>/artifacts (emptied first), the fuzzer's output to
#	<folder>/fuzz.log.  On a failure it prints the end of that log and
#	each crashing input, and fails; otherwise the run's final statistics.

file(REMOVE_RECURSE "${WORK}/artifacts")
file(MAKE_DIRECTORY "${WORK}/artifacts" "${WORK}/corpus")
execute_process(
  COMMAND "${FUZZER}" -max_total_time=${SECONDS} -max_len=3200 "-dict=${DICT}"
          "-artifact_prefix=${WORK}/artifacts/" -print_final_stats=1
          "${WORK}/corpus" "${SEEDS}"
  RESULT_VARIABLE rc
  OUTPUT_FILE "${WORK}/fuzz.log"
  ERROR_FILE "${WORK}/fuzz.log")
if(NOT rc EQUAL 0)
  execute_process(COMMAND tail -n 60 "${WORK}/fuzz.log")
  file(GLOB crashes "${WORK}/artifacts/*")
  foreach(f IN LISTS crashes)
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "crashing input ${f}:")
    execute_process(COMMAND od -A d -c "${f}" COMMAND head -n 40)
  endforeach()
  message(FATAL_ERROR "the fuzzer failed (${rc}); its whole output is in ${WORK}/fuzz.log")
endif()
file(STRINGS "${WORK}/fuzz.log" stats REGEX "^stat::number_of_executed_units|^Done")
foreach(line IN LISTS stats)
  message("${line}")
endforeach()
