# orvella-process: runs an audio file through EqPlugin as a host would.
find_package(CLI11 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
add_executable(orvella-process orvella_process.cpp)
target_link_libraries(orvella-process PRIVATE orvella_plugin CLI11::CLI11 PkgConfig::SNDFILE)
