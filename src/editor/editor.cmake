# The editor: its window state, frame loop and gestures (orvella_editor_core, no window system:
# it sees its window only through ShellWindow), and the editor object that opens real X11 windows
# (orvella_editor).
add_library(orvella_editor_core STATIC
  editor_gestures.cpp
  editor_window.cpp
  frame_output.cpp
  panel_hit_test.cpp)
target_link_libraries(orvella_editor_core PUBLIC orvella_window_api orvella_renderer orvella_panel orvella_spectrum
  orvella_settings orvella_framework)

add_library(orvella_editor STATIC panel_editor.cpp)
target_link_libraries(orvella_editor PUBLIC orvella_editor_core orvella_window orvella_plugin)
