# Needs a display (make bench runs it under the virtual X server when there is none) and its own main,
# which starts the window library before the benchmarks run.
add_executable(bench_widgets ${CMAKE_CURRENT_SOURCE_DIR}/widgets.cpp)
target_link_libraries(bench_widgets PRIVATE widgets benchmark::benchmark)
