# Cost of the signal chain per stereo frame, against the bare cost of its 78 biquad steps.
orvella_add_bench(bench_engine SOURCES bench_engine.cpp LIBS orvella_tone)
