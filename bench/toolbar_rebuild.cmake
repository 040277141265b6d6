# Needs a display (make bench runs it under the virtual X server when there is none) and its own main.
add_executable(bench_toolbar_rebuild ${CMAKE_CURRENT_SOURCE_DIR}/toolbar_rebuild.cpp)
target_link_libraries(bench_toolbar_rebuild PRIVATE app benchmark::benchmark)
target_compile_definitions(bench_toolbar_rebuild PRIVATE QUOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
