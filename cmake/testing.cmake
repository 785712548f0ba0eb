# orvella_add_test(NAME SOURCES ... LIBS ... [LOCKFREE] [SERIAL] [LABELS ...])
#   One GoogleTest program; every test case becomes a CTest test.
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
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${props} TIMEOUT 300)
endfunction()

# orvella_run_on_each_cut_path(NAME [FILTERS GTEST_FILTER ...])
#   Runs test program NAME once more on each path of the cut cascades (see src/cuts/cut_path.h),
#   through ORVELLA_CUT_PATH, so one machine tests every path it has: the whole program, or one
#   run per filter (for cases that must each have a process of their own). On a processor that
#   lacks a path the program runs on its widest one; cut_tests reports such a path as skipped.
function(orvella_run_on_each_cut_path name)
  cmake_parse_arguments(P "" "" "FILTERS" ${ARGN})
  if(NOT P_FILTERS)
    set(P_FILTERS "*")
  endif()
  foreach(path sse2 avx2 avx512)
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
