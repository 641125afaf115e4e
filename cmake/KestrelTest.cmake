# kestrel_add_test(<name> [NO_DESKTOP] [COMMAND <program> [<argument>...]]
#                  [ENVIRONMENT <var>=<value>...] [TIMEOUT <seconds>]
#                  [WORKING_DIRECTORY <folder>])
#
# Registers one ctest entry. <program> is an executable target built here
# (run under Wine) or a host program; it defaults to the target <name>.
# A test takes one slot of a desktop lane (scripts/common.sh) unless it says
# NO_DESKTOP: say it only for a test that makes no window at all, shown or
# hidden (it runs without a display, where a window reaches no X server and
# the test fails or hangs). The test runs in the program folder with KESTREL_SOURCE_DIR and
# KESTREL_TEST_NAME (the program's target name) set; ENVIRONMENT adds to
# those.
set(KESTREL_TEST_LANE_RUNNER ${CMAKE_CURRENT_LIST_DIR}/../scripts/test-lane.sh)
cmake_path(NORMAL_PATH KESTREL_TEST_LANE_RUNNER)

function(kestrel_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "NO_DESKTOP" "TIMEOUT;WORKING_DIRECTORY" "COMMAND;ENVIRONMENT")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "kestrel_add_test(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_COMMAND)
    set(arg_COMMAND ${name})
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT ${KESTREL_TEST_TIMEOUT})
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY ${KESTREL_PROGRAM_DIR})
  endif()

  list(POP_FRONT arg_COMMAND program)
  set(test_name ${name})
  if(TARGET ${program})
    set(test_name ${program})
    set(program ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}>)
  endif()
  if(arg_NO_DESKTOP)
    set(lane_kind none)
  else()
    set(lane_kind desktop)
  endif()

  add_test(NAME ${name}
    COMMAND bash ${KESTREL_TEST_LANE_RUNNER} ${lane_kind} ${program} ${arg_COMMAND}
    WORKING_DIRECTORY ${arg_WORKING_DIRECTORY})
  set(environment KESTREL_SOURCE_DIR=${CMAKE_SOURCE_DIR} KESTREL_TEST_NAME=${test_name} ${arg_ENVIRONMENT})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${arg_TIMEOUT} ENVIRONMENT "${environment}")
  if(NOT arg_NO_DESKTOP)
    set_tests_properties(${name} PROPERTIES RESOURCE_GROUPS desktops:1)
  endif()
endfunction()
