# An idle editor frame (text built, cached pixmap presented again) and the presenter conversion.
if(TARGET orvella_editor_core)
  orvella_add_bench(bench_editor_frame SOURCES bench_editor_frame.cpp LIBS orvella_editor_core)
  target_include_directories(bench_editor_frame PRIVATE ${PROJECT_SOURCE_DIR}/tests/editor)
endif()
