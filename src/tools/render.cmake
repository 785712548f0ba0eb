# orvella-render: the panel document, built from given inputs exactly as the editor builds it.
find_package(CLI11 CONFIG REQUIRED)
add_executable(orvella-render orvella_render.cpp)
target_link_libraries(orvella-render PRIVATE orvella_panel orvella_params orvella_renderer CLI11::CLI11)
