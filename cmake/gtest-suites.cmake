# Writes a ctest file that runs the GoogleTest suites of each test source
# file in a process of their own, named after the file (account_test): a
# process start costs more than most tests (under the sanitizers about a
# second), and tests may share a process because every test is checked to
# leave the global state as it found it. The tests of suites matching
# ONE_TEST_PER_PROCESS (tests that mostly wait on a real server) each get a
# process, named Suite.Test, and start first, so that they wait side by side.
#
#   cmake -D TEST_PROGRAM=<program> -D WORKING_DIRECTORY=<dir> -D OUTPUT=<file>
#         [-D ONE_TEST_PER_PROCESS=<regex>] [-D FILES_PER_PROCESS=<n>]
#         -P gtest-suites.cmake
set(listing_file ${OUTPUT}.json)
execute_process(COMMAND ${TEST_PROGRAM} --gtest_list_tests --gtest_output=json:${listing_file}
                WORKING_DIRECTORY ${WORKING_DIRECTORY}
                OUTPUT_VARIABLE output
                RESULT_VARIABLE status
                TIMEOUT 60)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TEST_PROGRAM} --gtest_list_tests failed (${status}):\n${output}")
endif()
file(READ ${listing_file} listing)

# The listing names the suites in order, each followed by its tests; a test
# has a "file" field, a suite has none. A suite goes with the file of its
# first test.
string(REGEX MATCHALL "\"(name|file)\": \"[^\"]*\"" fields "${listing}")
set(files "")
set(server_tests "")
set(pending "")
set(suite "")
set(suite_placed FALSE)
foreach(field IN LISTS fields)
  string(REGEX REPLACE "^\"(name|file)\": \"([^\"]*)\"$" "\\1" kind "${field}")
  string(REGEX REPLACE "^\"(name|file)\": \"([^\"]*)\"$" "\\2" value "${field}")
  string(REPLACE "\\/" "/" value "${value}")
  if(kind STREQUAL "name")
    if(NOT pending STREQUAL "")
      set(suite "${pending}")
      set(suite_placed FALSE)
      set(split FALSE)
      if(DEFINED ONE_TEST_PER_PROCESS AND suite MATCHES "${ONE_TEST_PER_PROCESS}")
        set(split TRUE)
      endif()
    endif()
    set(pending "${value}")
    continue()
  endif()
  # A test of the current suite, named by pending, in the file given.
  if(split)
    list(APPEND server_tests "${suite}.${pending}")
    set(pending "")
    continue()
  endif()
  if(NOT suite_placed)
    get_filename_component(group "${value}" NAME_WE)
    if(NOT DEFINED suites_of_${group})
      list(APPEND files ${group})
      set(suites_of_${group} "")
      set(count_of_${group} 0)
    endif()
    list(APPEND suites_of_${group} "${suite}.*")
    set(suite_placed TRUE)
  endif()
  math(EXPR count_of_${group} "${count_of_${group}} + 1")
  set(pending "")
endforeach()

set(script "")
macro(add_one name filter cost)
  string(APPEND script
    "add_test([==[${name}]==] [==[${TEST_PROGRAM}]==] [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] COST ${cost})\n")
endmacro()
foreach(test IN LISTS server_tests)
  add_one("${test}" "${test}" 10000)
endforeach()
# With FILES_PER_PROCESS above 1, that many consecutive files share a
# process, named after its first and last file (account_test..area_test).
if(NOT DEFINED FILES_PER_PROCESS OR FILES_PER_PROCESS LESS 1)
  set(FILES_PER_PROCESS 1)
endif()
set(batch_first "")
set(batch_last "")
set(batch_suites "")
set(batch_cost 0)
set(batch_size 0)
macro(add_batch)
  if(batch_size GREATER 0)
    string(REPLACE ";" ":" filter "${batch_suites}")
    if(batch_size EQUAL 1)
      add_one(${batch_first} "${filter}" ${batch_cost})
    else()
      add_one("${batch_first}..${batch_last}" "${filter}" ${batch_cost})
    endif()
  endif()
  set(batch_suites "")
  set(batch_cost 0)
  set(batch_size 0)
endmacro()
foreach(group IN LISTS files)
  if(batch_size EQUAL 0)
    set(batch_first ${group})
  endif()
  set(batch_last ${group})
  list(APPEND batch_suites ${suites_of_${group}})
  math(EXPR batch_cost "${batch_cost} + ${count_of_${group}}")
  math(EXPR batch_size "${batch_size} + 1")
  if(batch_size EQUAL FILES_PER_PROCESS)
    add_batch()
  endif()
endforeach()
add_batch()
file(WRITE ${OUTPUT} "${script}")
