orvella_add_bench(bench_panel SOURCES bench_panel.cpp LIBS orvella_panel)
