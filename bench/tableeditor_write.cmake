# Needs a display and its own main, which starts the window library before the benchmarks run.
add_executable(bench_tableeditor_write ${CMAKE_CURRENT_SOURCE_DIR}/tableeditor_write.cpp)
target_link_libraries(bench_tableeditor_write PRIVATE tableeditor benchmark::benchmark)
