# cmake -DOBJDUMP=x86_64-w64-mingw32-objdump -DMODULE=orvella.clap [-DEXPORTS=clap_entry] -P check_module_tables.cmake
# Fails unless the module's export table names exactly EXPORTS (nothing when EXPORTS is empty) and
# every DLL it imports from is one of Windows's own: a runtime DLL of the compiler (libstdc++-6.dll,
# libgcc_s_seh-1.dll, libwinpthread-1.dll) or of a library would be missing on a user's machine.
cmake_minimum_required(VERSION 3.25)
set(SYSTEM_DLLS kernel32.dll user32.dll gdi32.dll msvcrt.dll advapi32.dll ole32.dll shell32.dll avrt.dll
    windowscodecs.dll)

execute_process(COMMAND ${OBJDUMP} -p ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${MODULE} failed")
endif()

# Exports: the lines of the name table after "[Ordinal/Name Pointer] Table", "[   0] clap_entry", up
# to the first other line; and the address table's entries, "[   0] +base[   1] 1234 Export RVA".
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")
set(exports "")
set(addresses 0)
set(in_names FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "Export RVA$")
    math(EXPR addresses "${addresses} + 1")
  endif()
  if(in_names)
    if(line MATCHES "^[ \t]*\\[ *[0-9]+\\] (.+)$")
      list(APPEND exports "${CMAKE_MATCH_1}")
    else()
      set(in_names FALSE)
    endif()
  elseif(line MATCHES "\\[Ordinal/Name Pointer\\] Table")
    set(in_names TRUE)
  endif()
endforeach()
if(NOT exports STREQUAL "${EXPORTS}")
  message(FATAL_ERROR "${MODULE} exports [${exports}], not [${EXPORTS}]")
endif()
list(LENGTH exports export_count)
if(NOT addresses EQUAL export_count)
  message(FATAL_ERROR "${MODULE} has ${addresses} export addresses, not ${export_count}")
endif()

# Imports.
string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${dump}")
if(NOT dlls)
  message(FATAL_ERROR "no import table found in ${MODULE}")
endif()
foreach(line IN LISTS dlls)
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  if(NOT dll IN_LIST SYSTEM_DLLS)
    message(FATAL_ERROR "${MODULE} imports ${dll}, which is not one of Windows's own DLLs (${SYSTEM_DLLS})")
  endif()
  message(STATUS "imports ${dll}")
endforeach()
message(STATUS "exports [${exports}]")
