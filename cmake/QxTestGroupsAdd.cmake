# Included by ctest (see QxTestGroups.cmake) with qx_groups_target,
# qx_groups_binary, qx_groups_dir, qx_groups_runner, qx_groups_one_by_one and
# qx_groups_environment set: lists the executable's tests and adds one ctest
# test per suite, or per case for the suites run one by one.

# A test that fails with MESSAGE, standing for tests that cannot be listed.
function(qx_groups_broken message)
  add_test("${qx_groups_target}.listing" /bin/sh -c "echo \"$1\" >&2 && false"
           qx_groups "${message}")
endfunction()

if(NOT EXISTS "${qx_groups_binary}")
  qx_groups_broken("${qx_groups_binary} is not built")
  return()
endif()
execute_process(COMMAND "${qx_groups_binary}" --gtest_list_tests
                WORKING_DIRECTORY "${qx_groups_dir}"
                OUTPUT_VARIABLE qx_groups_listing ERROR_VARIABLE qx_groups_errors
                RESULT_VARIABLE qx_groups_status TIMEOUT 120)
if(NOT qx_groups_status EQUAL 0)
  qx_groups_broken("listing the tests of ${qx_groups_target} failed (${qx_groups_status}): ${qx_groups_errors}")
  return()
endif()

# The listing is "Suite." lines, each followed by "  Case" lines; either may
# end in a "  # ..." comment (type and value parameters), which may hold
# anything: list separators and brackets are blanked before splitting.
string(REGEX REPLACE "[][;]" " " qx_groups_listing "${qx_groups_listing}")
string(REPLACE "\n" ";" qx_groups_lines "${qx_groups_listing}")
set(qx_groups_suite "")
set(qx_groups_single -1)
foreach(line IN LISTS qx_groups_lines)
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(qx_groups_suite "${CMAKE_MATCH_1}")
    list(FIND qx_groups_one_by_one "${qx_groups_suite}" qx_groups_single)
    if(qx_groups_single EQUAL -1)
      add_test("${qx_groups_suite}.*" ${qx_groups_runner} "${qx_groups_binary}"
               "--gtest_filter=${qx_groups_suite}.*" --gtest_also_run_disabled_tests)
      set_tests_properties("${qx_groups_suite}.*" PROPERTIES
                           WORKING_DIRECTORY "${qx_groups_dir}"
                           ENVIRONMENT "${qx_groups_environment}")
    endif()
  elseif(line MATCHES "^  ([^ ]+)" AND NOT qx_groups_single EQUAL -1)
    set(qx_groups_name "${qx_groups_suite}.${CMAKE_MATCH_1}")
    add_test("${qx_groups_name}" ${qx_groups_runner} "${qx_groups_binary}"
             "--gtest_filter=${qx_groups_name}" --gtest_also_run_disabled_tests)
    set_tests_properties("${qx_groups_name}" PROPERTIES
                         WORKING_DIRECTORY "${qx_groups_dir}"
                         ENVIRONMENT "${qx_groups_environment}"
                         SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
  endif()
endforeach()
