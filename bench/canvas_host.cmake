# Needs a display (make bench runs it under the virtual X server when there is none) and its own main,
# which starts the window library before the benchmarks run.
add_executable(bench_canvas_host ${CMAKE_CURRENT_SOURCE_DIR}/canvas_host.cpp)
target_link_libraries(bench_canvas_host PRIVATE canvas benchmark::benchmark)
