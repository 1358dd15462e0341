# cmake -DCHECK=<include_check> -DTREE=<folder> -DEXPECTED=<file> -P expect_report.cmake
# Runs the include check over TREE and fails unless it reports a fault (exit 1)
# with exactly the text of EXPECTED.
execute_process(COMMAND ${CHECK} ${TREE} RESULT_VARIABLE result OUTPUT_VARIABLE report)
file(READ ${EXPECTED} expected)
if(NOT result EQUAL 1 OR NOT report STREQUAL expected)
  message(FATAL_ERROR "include_check over ${TREE} exited ${result} and reported:\n${report}\nexpected exit 1 and:\n${expected}")
endif()
