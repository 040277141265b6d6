# Needs a display (make bench runs it under the virtual X server when there is none).
add_executable(bench_display ${CMAKE_CURRENT_SOURCE_DIR}/display.cpp)
target_link_libraries(bench_display PRIVATE display benchmark::benchmark)
