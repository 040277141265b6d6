quor_bench(output_channels output_panels)
target_compile_definitions(bench_output_channels PRIVATE QUOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
