# Needs a display for the table paint and its own main, which starts the window library first.
add_executable(bench_rtdatastat ${CMAKE_CURRENT_SOURCE_DIR}/rtdatastat.cpp)
target_link_libraries(bench_rtdatastat PRIVATE rtdatastat_ui benchmark::benchmark)
