# Needs a display (make bench runs it under the virtual X server when there is none) and its own main,
# which starts the window library before the benchmarks run.
add_executable(bench_user_log ${CMAKE_CURRENT_SOURCE_DIR}/user_log.cpp)
target_link_libraries(bench_user_log PRIVATE app benchmark::benchmark)
