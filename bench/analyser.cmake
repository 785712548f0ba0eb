# The analysis an editor redraw runs, and the plug-in's whole block (driver, engine, ring, peak).
if(TARGET orvella_plugin)
  orvella_add_bench(bench_analyser SOURCES bench_analyser.cpp LIBS orvella_plugin orvella_spectrum)
endif()
