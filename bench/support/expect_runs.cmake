# Runs PROGRAM (bench/support/main_probe.cpp) in each case of the table and fails unless it exits as
# the case says and prints what it must: a failed benchmark fails the program whatever the output format,
# and is named again on stderr; a run of good benchmarks alone exits 0.
# Each case: arguments (";"-free, "-" for none) | exit code | text stdout must hold | text stderr must hold
set(cases
  "-|1|good_figure|BM_FailsItsWork/iterations:10: the probe's exchange failed"
  "--benchmark_filter=BM_Measures|0|good_figure|-"
  "--benchmark_format=json|1|\"error_occurred\": true|stopped with an error"
  "--benchmark_counters_tabular=true|1|good_figure|BM_FailsItsWork"
)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 arguments)
  list(GET fields 1 exit)
  list(GET fields 2 out_text)
  list(GET fields 3 err_text)
  if(arguments STREQUAL "-")
    set(arguments "")
  endif()
  execute_process(COMMAND ${PROGRAM} ${arguments} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc STREQUAL exit)
    message(FATAL_ERROR "'${arguments}': exit ${rc}, not ${exit}\nstdout:\n${out}\nstderr:\n${err}")
  endif()
  string(FIND "${out}" "${out_text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "'${arguments}': stdout lacks '${out_text}':\n${out}")
  endif()
  if(NOT err_text STREQUAL "-")
    string(FIND "${err}" "${err_text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "'${arguments}': stderr lacks '${err_text}':\n${err}")
    endif()
  endif()
endforeach()
