# qx_test_groups(target [RUNNER command...] [ONE_BY_ONE suite...]) -- ctest
# runs the GoogleTest executable TARGET once per test suite, every case of
# the suite in that one process (ctest name "SUITE.*"), with RUNNER (e.g.
# qxxrun and its options) in front.  A sanitizer build spends a good part
# of a short test's time starting the process and checking it for leaks at
# its end; a suite's cases share that cost.  The suites named after
# ONE_BY_ONE keep a process per case (ctest name "SUITE.CASE"): their cases
# rely on starting from a fresh process.
#
# The cases are listed when ctest starts (by the executable itself, as
# built), so a test added to a suite is run without configuring again.
function(qx_test_groups target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "RUNNER;ONE_BY_ONE")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_groups.cmake")
  file(GENERATE OUTPUT "${include_file}" CONTENT
"set(qx_groups_target [==[${target}]==])
set(qx_groups_binary [==[$<TARGET_FILE:${target}>]==])
set(qx_groups_dir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(qx_groups_runner [==[${arg_RUNNER}]==])
set(qx_groups_one_by_one [==[${arg_ONE_BY_ONE}]==])
set(qx_groups_environment [==[QX_BIN_DIR=${QX_BIN_DIR}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/QxTestGroupsAdd.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
