# orvella_add_test(NAME SOURCES ... LIBS ... [LOCKFREE] [SERIAL] [LABELS ...])
#   One GoogleTest program; every test case becomes a CTest test. Under an emulator (the Windows
#   build's wine), where every process start costs up to seconds, the program is one CTest test that
#   runs all its cases in one process.
#   LOCKFREE marks suites of lock-free code: the ThreadSanitizer build builds and runs only those.
#   SERIAL keeps the program's cases from running in parallel with each other (shared servers, timing).
find_package(GTest REQUIRED)
include(GoogleTest)

add_custom_target(lockfree_tests)

function(orvella_add_test name)
  cmake_parse_arguments(T "LOCKFREE;SERIAL" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  set(labels ${T_LABELS})
  if(T_LOCKFREE)
    list(APPEND labels lockfree)
    add_dependencies(lockfree_tests ${name})
  endif()
  if(NOT labels)
    set(labels unit)
  endif()
  # The labels travel as one escaped value through the generated test file.
  string(REPLACE ";" "\\;" labels "${labels}")
  set(props LABELS "${labels}")
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name} PROPERTIES ${props} TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES ${props} TIMEOUT 300)
  endif()
endfunction()

# orvella_run_on_each_cut_path(NAME [FILTERS GTEST_FILTER ...])
#   Runs test program NAME once more on each path of the cut cascades this build offers
#   (ORVELLA_CUT_PATHS, see cmake/cut_paths.cmake), through the environment variable
#   ORVELLA_CUT_PATH, so one machine tests every path it has: the whole program, or one run per
#   filter (for cases that must each have a process of their own). On a processor that lacks a path
#   the program runs on its widest one; cut_tests reports such a path as skipped. A build with one
#   path takes it in every run already: nothing is added.
function(orvella_run_on_each_cut_path name)
  list(LENGTH ORVELLA_CUT_PATHS path_count)
  if(path_count LESS 2)
    return()
  endif()
  cmake_parse_arguments(P "" "" "FILTERS" ${ARGN})
  if(NOT P_FILTERS)
    set(P_FILTERS "*")
  endif()
  foreach(path IN LISTS ORVELLA_CUT_PATHS)
    foreach(filter IN LISTS P_FILTERS)
      set(test_name "${name}.${path}")
      if(NOT filter STREQUAL "*")
        set(test_name "${name}.${path}.${filter}")
      endif()
      add_test(NAME ${test_name} COMMAND ${name} --gtest_filter=${filter})
      set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "ORVELLA_CUT_PATH=${path}"
        LABELS "cut_path" TIMEOUT 600)
    endforeach()
  endforeach()
endfunction()
