# Needs a display and its own main, which starts the window library before the benchmarks run.
add_executable(bench_table3d ${CMAKE_CURRENT_SOURCE_DIR}/table3d.cpp)
target_link_libraries(bench_table3d PRIVATE table3d benchmark::benchmark)
