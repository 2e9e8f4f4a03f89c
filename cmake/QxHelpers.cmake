# Helpers shared by every library folder: one library target per folder, its
# unit tests from tests/*.cc, and its fuzz targets from fuzz/*.cc.

# qx_library(name dir...) -- a static library of every .cc file in the dirs.
function(qx_library name)
  set(srcs)
  foreach(dir IN LISTS ARGN)
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${dir}/*.cc)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${ARGN})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/QxTestGroups.cmake)

# qx_tests(name dir lib [ONE_BY_ONE suite...]) -- one GoogleTest executable,
# NAME_tests, of dir/tests/*.cc linked with lib, run by ctest a suite at a
# time (see qx_test_groups).
function(qx_tests name dir lib)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "ONE_BY_ONE")
  if(NOT QX_TESTS)
    return()
  endif()
  file(GLOB test_srcs CONFIGURE_DEPENDS ${dir}/tests/*.cc)
  if(NOT test_srcs)
    return()
  endif()
  add_executable(${name}_tests ${test_srcs})
  target_link_libraries(${name}_tests PRIVATE ${lib} qxtestsupport GTest::gtest)
  qx_test_groups(${name}_tests ONE_BY_ONE ${arg_ONE_BY_ONE})
endfunction()

# qx_fuzzers(lib dir) -- every dir/fuzz/fuzz_NAME.cc is a libFuzzer target.
# In every build it is also linked with a replay driver that ctest runs over
# its checked-in corpus dir/fuzz/corpus/NAME; with QX_FUZZ it is built as a
# real fuzzer named fuzz_NAME.
function(qx_fuzzers lib dir)
  file(GLOB fuzz_srcs CONFIGURE_DEPENDS ${dir}/fuzz/fuzz_*.cc)
  foreach(src IN LISTS fuzz_srcs)
    get_filename_component(stem ${src} NAME_WE)
    string(REGEX REPLACE "^fuzz_" "" name ${stem})
    if(QX_FUZZ)
      add_executable(${stem} ${src})
      target_link_libraries(${stem} PRIVATE ${lib})
      target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
      set_property(GLOBAL APPEND PROPERTY QX_FUZZ_TARGETS
                   "${stem}|${dir}/fuzz/corpus/${name}")
    elseif(QX_TESTS)
      add_executable(${stem}_replay ${src})
      target_link_libraries(${stem}_replay PRIVATE ${lib} qxfuzzreplay)
      add_test(NAME fuzz_replay.${name}
               COMMAND ${stem}_replay ${dir}/fuzz/corpus/${name})
    endif()
  endforeach()
endfunction()

# qx_xtests(name dir lib [WM] [ONE_BY_ONE suite...]) -- one GoogleTest
# executable, NAME_xtests, of dir/xtests/*.cc linked with lib, run by ctest
# a suite at a time (see qx_test_groups).  Each suite runs under qxxrun, on
# an X server of its own; with WM, mwm manages that server's screen.
function(qx_xtests name dir lib)
  if(NOT QX_TESTS)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 3 arg "WM" "" "ONE_BY_ONE")
  file(GLOB test_srcs CONFIGURE_DEPENDS ${dir}/xtests/*.cc)
  if(NOT test_srcs)
    return()
  endif()
  set(runner ${QX_BIN_DIR}/qxxrun)
  if(arg_WM)
    list(APPEND runner --wm)
  endif()
  list(APPEND runner --)
  add_executable(${name}_xtests ${test_srcs})
  target_link_libraries(${name}_xtests PRIVATE ${lib} qxtestsupport GTest::gtest)
  add_dependencies(${name}_xtests qxxrun)
  qx_test_groups(${name}_xtests RUNNER ${runner} ONE_BY_ONE ${arg_ONE_BY_ONE})
endfunction()

# The version sub-directory beside the scripts where the interpreter keeps
# their state files (the library's compatible version).
file(STRINGS ${PROJECT_SOURCE_DIR}/src/lib/vslib/vsSearch.cc qx_version_line
     REGEX "^const char qxCompatibleVersionV\\[\\] = \"[^\"]*\";")
string(REGEX REPLACE ".*\"([^\"]*)\".*" "\\1" qx_version "${qx_version_line}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/src/lib/vslib/vsSearch.cc)
if(qx_version STREQUAL "")
  set(QX_STATE_DIR ${QX_BIN_DIR})
else()
  set(QX_STATE_DIR ${QX_BIN_DIR}/${qx_version})
endif()

# qx_script_states(target script...) -- the target writes the state file of
# each script (a path in QX_BIN_DIR) as the interpreter's load writes it,
# again whenever the script or the interpreter changes, so that no program
# writes (and announces) it at its first run.  ksrun loads the script with
# "-writestate": the file is written once the script is parsed, before it is
# evaluated, and the evaluation, which may need the framework's native
# functions, is allowed to fail; the state file must be there afterwards.
function(qx_script_states target)
  set(states)
  foreach(script IN LISTS ARGN)
    get_filename_component(name ${script} NAME_WE)
    set(state ${QX_STATE_DIR}/${name}.stl)
    add_custom_command(OUTPUT ${state}
                       COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                               sh -c "\"$0\" -writestate \"$1\" > /dev/null 2>&1; test \"$2\" -nt \"$1\""
                               $<TARGET_FILE:ksrun> ${script} ${state}
                       DEPENDS ksrun ${script}
                       WORKING_DIRECTORY ${QX_BIN_DIR}
                       COMMENT "Writing the state file of ${name}.ks"
                       VERBATIM)
    list(APPEND states ${state})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${states})
  add_dependencies(${target} kestrel_catalogue qxlib_catalogue)
endfunction()

# qx_scripts(target dir) -- copies every dir/*.ks beside the programs, where
# the search path finds them, and makes the target that writes their state
# files (see qx_script_states) after the interpreter's start-up script's.
function(qx_scripts target dir)
  file(GLOB scripts CONFIGURE_DEPENDS ${dir}/*.ks)
  set(bin_scripts)
  foreach(script IN LISTS scripts)
    get_filename_component(name ${script} NAME)
    configure_file(${script} ${QX_BIN_DIR}/${name} COPYONLY)
    list(APPEND bin_scripts ${QX_BIN_DIR}/${name})
  endforeach()
  qx_script_states(${target} ${bin_scripts})
  add_dependencies(${target} vscm_state)
endfunction()
