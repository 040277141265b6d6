# Needs a display and its own main, which starts the window library before the benchmarks run.
add_executable(bench_live_analyzer_tick ${CMAKE_CURRENT_SOURCE_DIR}/live_analyzer_tick.cpp)
target_link_libraries(bench_live_analyzer_tick PRIVATE rtdatastat_ui quor_test_support benchmark::benchmark)
