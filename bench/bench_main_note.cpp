// quorvel_bench: every bench_*.cpp in this folder adds its benchmarks;
// benchmark_main supplies main().
