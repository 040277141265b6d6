# Needs a display (make bench runs it under the virtual X server when there is none) and its own main,
# which starts the window library before the benchmark runs.
add_executable(bench_opengl ${CMAKE_CURRENT_SOURCE_DIR}/opengl.cpp)
target_link_libraries(bench_opengl PRIVATE opengl benchmark::benchmark)
