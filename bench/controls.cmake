# Needs a display (the bitmaps are the window library's) and its own main, which starts the library first.
add_executable(bench_controls ${CMAKE_CURRENT_SOURCE_DIR}/controls.cpp)
target_link_libraries(bench_controls PRIVATE controls benchmark::benchmark)
