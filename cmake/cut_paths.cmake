# ORVELLA_CUT_PATHS: the paths of the cut cascades this build offers (src/cuts/cut_path.h). The code
# offers these alone and the test suites run once on each. sse2 is always one; the wide paths need an
# x86-64 target. Windows keeps to sse2 for now: 64-bit GCC there keeps the stack 16-byte aligned and
# may spill 32- and 64-byte vectors with aligned moves (GCC bug 54412).
set(_orvella_possible sse2)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  list(APPEND _orvella_possible avx2 avx512)
endif()
if(WIN32)
  set(_orvella_default sse2)
else()
  set(_orvella_default ${_orvella_possible})
endif()
set(ORVELLA_CUT_PATHS "${_orvella_default}" CACHE STRING "Cut cascade paths this build offers: sse2 and any of avx2, avx512")
foreach(path IN LISTS ORVELLA_CUT_PATHS)
  if(NOT path IN_LIST _orvella_possible)
    message(FATAL_ERROR "ORVELLA_CUT_PATHS=${ORVELLA_CUT_PATHS}: ${path} is not among this target's paths (${_orvella_possible})")
  endif()
endforeach()
if(NOT "sse2" IN_LIST ORVELLA_CUT_PATHS)
  message(FATAL_ERROR "ORVELLA_CUT_PATHS=${ORVELLA_CUT_PATHS}: sse2, the path every processor has, must be one")
endif()

# orvella_read_cut_paths(TARGET): TARGET's code sees the list as ORVELLA_CUT_PATHS, names joined by
# commas ("sse2,avx2,avx512").
function(orvella_read_cut_paths target)
  list(JOIN ORVELLA_CUT_PATHS "," joined)
  target_compile_definitions(${target} PRIVATE "ORVELLA_CUT_PATHS=\"${joined}\"")
endfunction()
