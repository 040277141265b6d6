# Needs a display and its own main, which starts the window library before the benchmarks run.
add_executable(bench_tableeditor ${CMAKE_CURRENT_SOURCE_DIR}/tableeditor.cpp)
target_link_libraries(bench_tableeditor PRIVATE tableeditor benchmark::benchmark)
