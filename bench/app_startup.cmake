# The real program started as a user starts it; needs a display (xvfb-run), which it watches through Xlib.
add_executable(bench_app_startup ${CMAKE_CURRENT_SOURCE_DIR}/app_startup.cpp)
find_package(X11 REQUIRED)
target_link_libraries(bench_app_startup PRIVATE benchmark::benchmark_main X11::X11)
add_dependencies(bench_app_startup quordesk quordesk_sample_log)
target_compile_definitions(bench_app_startup PRIVATE QUOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                           QUOR_PROGRAM="$<TARGET_FILE:quordesk>"
                           QUOR_SAMPLE_TOOL="$<TARGET_FILE:quordesk_sample_log>")
target_include_directories(bench_app_startup PRIVATE ${CMAKE_SOURCE_DIR})
