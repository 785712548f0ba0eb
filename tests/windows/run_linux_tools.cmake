# cmake -DTOOLS=LINUX_BUILD -DFOLDER=REFERENCE_FOLDER -P run_linux_tools.cmake
# Runs, in FOLDER, every command of FOLDER/commands.tsv (written by linux_reference_requests) with the
# tools of the Linux build in LINUX_BUILD: the pictures and sounds the Windows plug-in is held against.
foreach(tool orvella-process orvella-render)
  if(NOT EXISTS "${TOOLS}/${tool}")
    message(FATAL_ERROR "${TOOLS}/${tool} is missing: the Windows tests compare with the Linux build's tools. "
      "Build them first (cmake --preset ci && cmake --build --preset ci --target orvella-process orvella-render) "
      "or point ORVELLA_LINUX_REFERENCE_DIR at a Linux build.")
  endif()
endforeach()
file(STRINGS "${FOLDER}/commands.tsv" commands)
foreach(command IN LISTS commands)
  string(REPLACE "\t" ";" arguments "${command}")
  list(POP_FRONT arguments tool)
  execute_process(COMMAND "${TOOLS}/${tool}" ${arguments} WORKING_DIRECTORY "${FOLDER}"
    RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${tool} ${arguments} failed (${status}): ${errors}")
  endif()
  message(STATUS "${tool} ${arguments}")
endforeach()
