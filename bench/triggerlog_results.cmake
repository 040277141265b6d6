# Needs a display for the results window (make bench runs it under the virtual X server when there is none)
# and its own main, which starts the window library before the benchmarks run.
add_executable(bench_triggerlog_results ${CMAKE_CURRENT_SOURCE_DIR}/triggerlog_results.cpp)
target_link_libraries(bench_triggerlog_results PRIVATE triggerlog_ui quor_test_support benchmark::benchmark)
