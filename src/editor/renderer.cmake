# Scene rasteriser: pugixml parses the scene text, cairo draws it, FreeType and HarfBuzz set its
# texts in the compiled-in face. No window system involved.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORVELLA_RASTER_DEPS REQUIRED IMPORTED_TARGET cairo freetype2 harfbuzz pugixml)

# The frame as pixels and its conversion to presenter words; no library needed.
add_library(orvella_pixmap STATIC pixmap.cpp pixmap_words.cpp)
target_include_directories(orvella_pixmap PUBLIC ${PROJECT_SOURCE_DIR}/src)

add_library(orvella_renderer STATIC
  embedded_face.cpp
  frame_renderer.cpp
  png_file.cpp
  scene_draw.cpp
  scene_path.cpp
  scene_style.cpp
  scene_values.cpp)
target_link_libraries(orvella_renderer PUBLIC orvella_pixmap PkgConfig::ORVELLA_RASTER_DEPS PRIVATE orvella_font)
