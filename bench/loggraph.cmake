# Needs a display for the graph gauge's paint (make bench runs it under the virtual X server when there is
# none) and its own main, which starts the window library before the benchmarks run.
add_executable(bench_loggraph ${CMAKE_CURRENT_SOURCE_DIR}/loggraph.cpp)
target_link_libraries(bench_loggraph PRIVATE loggraph benchmark::benchmark)
