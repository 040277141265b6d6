# Needs a display and its own main, which starts the window library before the benchmarks run.
add_executable(bench_expression_grid ${CMAKE_CURRENT_SOURCE_DIR}/expression_grid.cpp)
target_link_libraries(bench_expression_grid PRIVATE widgets_multi benchmark::benchmark)
