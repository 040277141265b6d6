# Needs a display (make bench runs it under the virtual X server when there is none).
add_executable(bench_gps_route ${CMAKE_CURRENT_SOURCE_DIR}/gps_route.cpp)
target_link_libraries(bench_gps_route PRIVATE gps_ui benchmark::benchmark)
