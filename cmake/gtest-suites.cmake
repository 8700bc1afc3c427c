# Writes a ctest file that runs each GoogleTest suite of a test program in a
# process of its own: a process start costs more than most tests (under the
# sanitizers about a second), and the tests of a suite may share a process
# because every test is checked to leave the global state as it found it.
#
#   cmake -D TEST_PROGRAM=<program> -D WORKING_DIRECTORY=<dir> -D OUTPUT=<file>
#         -P gtest-suites.cmake
execute_process(COMMAND ${TEST_PROGRAM} --gtest_list_tests
                WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${status}):\n${listing}")
endif()

# The listing names a suite at the start of a line ("Suite." or, for typed
# and parameterised suites, "Prefix/Suite/0.", maybe followed by a comment)
# and its tests indented below it. Suites matching ONE_TEST_PER_PROCESS
# (tests that mostly wait on a real server) run a test per process and
# start first, so that they wait side by side; the other suites start in
# order of their size.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
macro(add_one name filter cost)
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] COST ${cost})\n")
endmacro()
macro(end_suite)
  if(DEFINED suite AND NOT split)
    add_one(${suite} "${suite}.*" ${count})
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.")
    end_suite()
    set(suite ${CMAKE_MATCH_1})
    set(count 0)
    set(split FALSE)
    if(DEFINED ONE_TEST_PER_PROCESS AND suite MATCHES "${ONE_TEST_PER_PROCESS}")
      set(split TRUE)
    endif()
  elseif(line MATCHES "^  ([^ ]+)")
    math(EXPR count "${count} + 1")
    if(split)
      add_one("${suite}.${CMAKE_MATCH_1}" "${suite}.${CMAKE_MATCH_1}" 10000)
    endif()
  endif()
endforeach()
end_suite()
file(WRITE ${OUTPUT} "${script}")
