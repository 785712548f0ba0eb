# Cross toolchain for Windows x86-64: Debian's mingw-w64 compilers (posix threading model) and the prefix of
# static libraries that scripts/setup-windows builds. Use it as
#
#   cmake -G Ninja -B build/windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
#     -DORVELLA_WINDOWS_PREFIX="$(scripts/setup-windows --print-prefix)"
#
# (or export ORVELLA_WINDOWS_PREFIX instead of the cache variable). Everything is looked up in the mingw sysroot
# and that prefix only: no header, library, package or pkg-config file of the host can leak into the build.
# Test programs run under wine through scripts/wine-run, so add_test() and ctest work as on Linux.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_orvella_triple x86_64-w64-mingw32)
set(_orvella_sysroot /usr/${_orvella_triple})

# The -posix variants are named on purpose: std::thread and std::mutex need the posix threading model. The
# binutils are named too rather than left to CMake's guess from the compiler's name.
set(CMAKE_C_COMPILER /usr/bin/${_orvella_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER /usr/bin/${_orvella_triple}-g++-posix)
set(CMAKE_RC_COMPILER /usr/bin/${_orvella_triple}-windres)
set(CMAKE_AR /usr/bin/${_orvella_triple}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB /usr/bin/${_orvella_triple}-ranlib CACHE FILEPATH "Ranlib")
set(CMAKE_NM /usr/bin/${_orvella_triple}-nm CACHE FILEPATH "nm")
set(CMAKE_OBJCOPY /usr/bin/${_orvella_triple}-objcopy CACHE FILEPATH "objcopy")
set(CMAKE_OBJDUMP /usr/bin/${_orvella_triple}-objdump CACHE FILEPATH "objdump")
set(CMAKE_STRIP /usr/bin/${_orvella_triple}-strip CACHE FILEPATH "strip")
set(CMAKE_DLLTOOL /usr/bin/${_orvella_triple}-dlltool CACHE FILEPATH "dlltool")

# The library prefix: a cache variable, else the environment variable of the same name. try_compile() projects
# read this file again, so hand the value on to them too.
if(NOT ORVELLA_WINDOWS_PREFIX AND DEFINED ENV{ORVELLA_WINDOWS_PREFIX})
  set(ORVELLA_WINDOWS_PREFIX "$ENV{ORVELLA_WINDOWS_PREFIX}")
endif()
if(NOT ORVELLA_WINDOWS_PREFIX)
  message(FATAL_ERROR
    "ORVELLA_WINDOWS_PREFIX is not set: pass -DORVELLA_WINDOWS_PREFIX=\"$(scripts/setup-windows --print-prefix)\"")
endif()
if(NOT IS_DIRECTORY "${ORVELLA_WINDOWS_PREFIX}/lib/pkgconfig")
  message(FATAL_ERROR
    "ORVELLA_WINDOWS_PREFIX=${ORVELLA_WINDOWS_PREFIX} holds no libraries: run scripts/setup-windows")
endif()
set(ORVELLA_WINDOWS_PREFIX "${ORVELLA_WINDOWS_PREFIX}" CACHE PATH "Static Windows libraries from scripts/setup-windows")
set(ENV{ORVELLA_WINDOWS_PREFIX} "${ORVELLA_WINDOWS_PREFIX}")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORVELLA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${_orvella_sysroot} ${ORVELLA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the prefix's own .pc files and nothing else, and answers with every static dependency
# (--static: the private ones too). The host's plain pkg-config is used: the mingw wrapper would add its own
# search path.
set(ENV{PKG_CONFIG_LIBDIR} "${ORVELLA_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})
set(PKG_CONFIG_EXECUTABLE /usr/bin/pkg-config CACHE FILEPATH "pkg-config for the Windows prefix")
set(PKG_CONFIG_ARGN --static CACHE STRING "Everything in the Windows prefix is static")
set(PKG_CONFIG_USE_CMAKE_PREFIX_PATH OFF CACHE BOOL "Keep CMAKE_PREFIX_PATH out of pkg-config's search path")

# Link the C and C++ runtimes and winpthread into every program and DLL: a DLL that imports
# libwinpthread-1.dll fails to load (error 126) on a machine without it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

get_filename_component(_orvella_wine_run "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${_orvella_wine_run}")
