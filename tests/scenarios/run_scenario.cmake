# SPDX-License-Identifier: LicenseRef-Proprietary
# Runs one console scenario and compares its whole output with the expected
# text. Arguments: ZORV_SIM, SCRIPT, EXPECTED, ACTUAL (where the output is
# kept when it differs). The console's exit status is that of the script's
# last command: when it is not 0, the expected text ends in a line
# "(exit status N)".
file(STRINGS ${SCRIPT} first_line LIMIT_COUNT 1)
set(options "")
if(first_line MATCHES "^# zorv-sim:(.*)$")
  separate_arguments(options UNIX_COMMAND "${CMAKE_MATCH_1}")
endif()
get_filename_component(dir ${SCRIPT} DIRECTORY)
execute_process(
  COMMAND ${ZORV_SIM} ${options} ${SCRIPT}
  WORKING_DIRECTORY ${dir}
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output
  RESULT_VARIABLE status)
if(NOT status MATCHES "^[0-9]+$")
  message(FATAL_ERROR "zorv-sim ended with ${status}:\n${output}")
endif()
if(NOT status EQUAL 0)
  string(APPEND output "(exit status ${status})\n")
endif()
if(NOT EXISTS ${EXPECTED})
  file(WRITE ${ACTUAL} "${output}")
  message(FATAL_ERROR "no ${EXPECTED}; the output is in ${ACTUAL}")
endif()
file(READ ${EXPECTED} expected)
if(NOT output STREQUAL expected)
  file(WRITE ${ACTUAL} "${output}")
  execute_process(COMMAND diff -u ${EXPECTED} ${ACTUAL})
  message(FATAL_ERROR "output differs from ${EXPECTED} (actual output: ${ACTUAL})")
endif()
