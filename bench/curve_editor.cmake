# Needs a display and its own main, which starts the window library before the benchmarks run.
add_executable(bench_curve_editor ${CMAKE_CURRENT_SOURCE_DIR}/curve_editor.cpp)
target_link_libraries(bench_curve_editor PRIVATE editors benchmark::benchmark)
