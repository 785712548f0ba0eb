# Scene rasterising, the costly step of an editor redraw.
if(TARGET orvella_panel)
  orvella_add_bench(bench_rasterise SOURCES bench_rasterise.cpp LIBS orvella_renderer orvella_panel orvella_params)
endif()
