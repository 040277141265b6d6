# Needs a display (the wheel is painted through the window library's device context) and its own main.
add_executable(bench_trigger_wheel ${CMAKE_CURRENT_SOURCE_DIR}/trigger_wheel.cpp)
target_link_libraries(bench_trigger_wheel PRIVATE output_panels benchmark::benchmark)
