# Needs a display (make bench runs it under the virtual X server when there is none) and its own main,
# which starts the window library before the benchmarks run. The table editor stands beside the page for
# the latency of a key; the display server's test extension presses the keys as a keyboard does.
find_package(X11 REQUIRED)
add_executable(bench_gauges ${CMAKE_CURRENT_SOURCE_DIR}/gauges.cpp)
target_link_libraries(bench_gauges PRIVATE gauges tableeditor benchmark::benchmark X11::X11 X11::Xtst)
