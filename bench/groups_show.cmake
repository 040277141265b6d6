# Needs a display (make bench runs it under the virtual X server when there is none) and its own main.
add_executable(bench_groups_show ${CMAKE_CURRENT_SOURCE_DIR}/groups_show.cpp)
target_link_libraries(bench_groups_show PRIVATE groups benchmark::benchmark)
